/*
 * Keeps a tree of keys holding typed, named values in an SQLite file that is opened lazily, only
 * when a call needs it. The key, value and batch methods lock mutex_ and run their work through
 * Read or Write. Attach opens or reopens the connection, drops it after a fork or when the file
 * was replaced, and classifies the file as Empty, Ready or Foreign. Write creates the schema
 * inside its own write transaction. Between BeginBatch and EndBatch, writes share one IMMEDIATE
 * transaction with a savepoint per operation, and a reader blocked by a hot journal reads a
 * rolled-back copy.
 */
#include "platform/HiveDatabase.h"

#include <errno.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/RegistryHive.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Internal outcomes that never reach callers.
constexpr int kNeedsRecovery = -1;  // a hot journal must be rolled back by a writable connection
// Returned only by OpenConnection; Attach and Recover turn it into an empty hive rather than an
// error.
constexpr int kFileMissing = -2;    // the hive file does not exist

// Bumped in the child of every fork: a connection must not cross a fork, so
// each database abandons a connection opened in another epoch.
std::atomic<std::uint64_t> g_fork_epoch{0};

void RegisterForkHandler() {
    static const bool registered = [] {
        // A child-only fork handler, registered once per process through the static initialiser;
        // the parent and the prepare stage are left alone.
        pthread_atfork(nullptr, nullptr, [] { g_fork_epoch.fetch_add(1); });
        return true;
    }();
    (void)registered;
}

// Connections abandoned after a fork: they belong to the parent and are never
// closed here; keeping them reachable documents that they are not leaks.
void KeepAbandoned(sqlite3* db) {
    // Allocated with new and never deleted, so the list stays valid even while other statics are
    // destroyed at exit.
    static std::mutex* mutex = new std::mutex;
    static std::vector<sqlite3*>* abandoned = new std::vector<sqlite3*>;
    std::lock_guard<std::mutex> lock(*mutex);
    abandoned->push_back(db);
}

// Indexed by the Statement ids that Prepare takes, so the order must match that enumeration; the
// constructor checks only the count. The two enumeration queries use OFFSET, so fetching item n
// steps over the n items sorted before it.
constexpr const char* kStatementText[] = {
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SAVEPOINT hive_operation",
    "RELEASE hive_operation",
    "ROLLBACK TO hive_operation",
    "SELECT (SELECT application_id FROM pragma_application_id),"
    " (SELECT user_version FROM pragma_user_version), (SELECT count(*) FROM sqlite_master)",
    "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2",
    "SELECT 1 FROM keys WHERE id = ?1",
    "INSERT INTO keys (parent, name, fold) VALUES (?1, ?2, ?3)",
    "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1",
    "SELECT count(*) FROM keys WHERE parent = ?1",
    "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2",
    "INSERT INTO key_values (key, name, fold, type, data) VALUES (?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT (key, fold) DO UPDATE SET type = excluded.type, data = excluded.data",
    "SELECT type, data FROM key_values WHERE key = ?1 AND fold = ?2",
    "SELECT type, length(data) FROM key_values WHERE key = ?1 AND fold = ?2",
    "DELETE FROM key_values WHERE key = ?1",
    "DELETE FROM keys WHERE id = ?1",
    "SELECT name, type, data FROM key_values WHERE key = ?1 ORDER BY fold LIMIT 1 OFFSET ?2",
};

// The schema of a hive; the application id and user version mark the file as
// a hive of this format. Key ids come from AUTOINCREMENT so that an id is
// never handed out twice in one file.
constexpr const char* kSchema =
    "CREATE TABLE keys ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER REFERENCES keys (id),"
    " name TEXT NOT NULL,"
    " fold TEXT NOT NULL,"
    " UNIQUE (parent, fold));"
    "CREATE TABLE key_values ("
    " key INTEGER NOT NULL REFERENCES keys (id) ON DELETE CASCADE,"
    " name TEXT NOT NULL,"
    " fold TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY (key, fold)) WITHOUT ROWID;"
    "INSERT INTO keys (id, parent, name, fold) VALUES (1, NULL, '', '');"
    "PRAGMA application_id = 1131104374;"
    "PRAGMA user_version = 1;";
// Ties the header's constants to the literals in kSchema: changing one without the other fails to
// compile.
static_assert(HiveDatabase::kApplicationId == 1131104374);
static_assert(HiveDatabase::kSchemaVersion == 1);

// Extended codes fall back to their primary code through & 0xff, so SQLITE_IOERR_WRITE becomes
// IoFailed. SQLITE_READONLY_ROLLBACK is tested first because its primary code, SQLITE_READONLY,
// would otherwise map to AccessDenied and hide that a hot journal needs rolling back.
int MapSqlite(int rc) {
    if (rc == SQLITE_READONLY_ROLLBACK) {
        return kNeedsRecovery;
    }
    switch (rc & 0xff) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return kRegistryOk;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return kRegistryAccessDenied;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return kRegistryBusy;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return kRegistryCorrupt;
        case SQLITE_FULL:
            return kRegistryDiskFull;
        default:
            return kRegistryIoFailed;
    }
}

// Any errno not listed becomes IoFailed.
int MapErrno(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return kRegistryAccessDenied;
        case ENOENT:
        case ENOTDIR:
            return kRegistryNotFound;
        case ENOSPC:
        case EDQUOT:
            return kRegistryDiskFull;
        default:
            return kRegistryIoFailed;
    }
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p for the folder that holds `file`.
int MakeParentFolders(const std::string& file, mode_t mode) {
    const std::size_t slash = file.rfind('/');
    // No slash, or only a leading one, puts the file in the current folder or the root, and
    // neither has anything to create.
    if (slash == std::string::npos || slash == 0) {
        return kRegistryOk;
    }
    const std::string folder = file.substr(0, slash);
    if (IsDirectory(folder)) {
        return kRegistryOk;
    }
    std::size_t end = 0;
    // Tries every prefix in turn: for the folder "/a/b/c" it makes "/a", then "/a/b", then
    // "/a/b/c" (the last find gives npos, and substr to npos is the whole folder).
    do {
        end = folder.find('/', end + 1);
        const std::string prefix = folder.substr(0, end);
        // EEXIST is expected for prefixes that already exist; any other failure counts only when
        // the prefix is still not a directory afterwards.
        if (::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) {
            const int error = errno;
            if (!IsDirectory(prefix)) {
                return MapErrno(error);
            }
        }
    } while (end != std::string::npos);
    // Confirms the whole folder exists, whatever the individual mkdir calls reported.
    return IsDirectory(folder) ? kRegistryOk : kRegistryIoFailed;
}

// Resets a cached statement when the operation that used it ends, so that it
// holds no read lock and no dangling bound text afterwards.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
    ~ResetOnExit() { sqlite3_reset(statement_); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* statement_;
};

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    // SQLITE_STATIC makes SQLite use the bytes in place without copying, so `text` must stay alive
    // until the statement is stepped; every caller steps it before the bound string goes away.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

}  // namespace

HiveDatabase::HiveDatabase(std::string path, bool private_folders)
    : path_(std::move(path)), private_folders_(private_folders) {
    // The cached statement array and the text table must have one slot per Statement id.
    static_assert(std::size(kStatementText) == kStatementCount);
    // Registration happens here rather than at first open so that every database sees every later
    // fork.
    RegisterForkHandler();
}

HiveDatabase::~HiveDatabase() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Runs first so that a connection inherited from the parent is abandoned rather than committed
    // or closed in the child.
    CheckFork();
    if (batch_open_) {
        // The last batch is committed; a failed commit is only counted in batch_outcomes_.lost.
        CommitTransaction();
    }
    CloseConnection();
}

HiveKeyRef HiveDatabase::Root() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The root's reference carries the current generation, though ValidRef accepts the root id in
    // any generation.
    return {kRootKeyId, generation_};
}

// ---------------------------------------------------------------------------
// Connection management

void HiveDatabase::CheckFork() {
    // An epoch that differs from the one recorded when the connection was adopted means this
    // process is a fork's child.
    if (db_ != nullptr && fork_epoch_ != g_fork_epoch.load()) {
        AbandonConnection();
    }
}

int HiveDatabase::OpenConnection(OpenMode mode, sqlite3*& db, bool& writable) {
    db = nullptr;
    writable = false;
    if (path_.empty()) {
        // With no path there is nothing to open: a create reports NotFound, while a read treats it
        // as a missing file, that is, an empty hive.
        return mode == OpenMode::kCreate ? kRegistryNotFound : kFileMissing;
    }
    if (mode == OpenMode::kCreate) {
        const int rc = MakeParentFolders(path_, private_folders_ ? 0700 : 0755);
        if (rc != kRegistryOk) {
            return rc;
        }
    } else if (struct stat st; ::stat(path_.c_str(), &st) != 0 && errno == ENOENT) {
        return kFileMissing;  // the common case of a user without settings: no SQLite at all
    }
    // A relative path gets "./" in front so that it is never taken as a URI.
    const std::string file = path_.front() == '/' ? path_ : "./" + path_;
    // NOMUTEX drops SQLite's own locking because mutex_ already serialises every use; EXRESCODE
    // yields extended codes, which MapSqlite needs to see SQLITE_READONLY_ROLLBACK.
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    switch (mode) {
        case OpenMode::kReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
        case OpenMode::kReadWrite:
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case OpenMode::kCreate:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
    }
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The system errno is read before sqlite3_close frees the handle that holds it.
        const int error = handle != nullptr ? sqlite3_system_errno(handle) : 0;
        sqlite3_close(handle);
        if ((rc & 0xff) == SQLITE_CANTOPEN && error != 0) {
            const int code = MapErrno(error);
            // A mapped errno other than NotFound, such as EACCES giving AccessDenied, is returned
            // as it is.
            if (code != kRegistryNotFound) {
                return code;
            }
            if (mode != OpenMode::kCreate) {
                return kFileMissing;
            }
            // SQLite retries a failed create read-only, which leaves ENOENT
            // behind; the folder tells why the file could not be made.
            const std::size_t slash = path_.rfind('/');
            // The folder that should hold the file: "hive.db" gives ".", "/hive.db" gives "/", and
            // "/a/hive.db" gives "/a".
            const std::string folder = slash == std::string::npos ? "."
                                       : slash == 0               ? "/"
                                                                  : path_.substr(0, slash);
            if (::access(folder.c_str(), W_OK | X_OK) != 0) {
                return MapErrno(errno);
            }
            // The folder can be written, so the file's own ENOENT stands and NotFound is returned.
            return code;
        }
        return MapSqlite(rc);
    }
    // Another process's lock is waited on for up to kBusyTimeout before an operation reports busy.
    sqlite3_busy_timeout(handle, static_cast<int>(kBusyTimeout.count()));
    // A read-write open falls back to read-only when the file cannot be written, so the connection
    // itself is asked which it got.
    const bool can_write = sqlite3_db_readonly(handle, "main") == 0;
    // DELETE keeps no file beside the hive between transactions and turns a
    // hive that some tool switched to WAL back to a rollback journal. FULL
    // syncs the journal before the database is touched, which keeps the file
    // whole across a power loss as well as a killed process.
    const char* setup = can_write ? "PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL;"
                                    " PRAGMA journal_mode = DELETE;"
                                  : "PRAGMA foreign_keys = ON;";
    // Foreign keys must be enabled on each connection for the ON DELETE CASCADE from keys to
    // key_values to apply.
    rc = sqlite3_exec(handle, setup, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(handle);
        return MapSqlite(rc);
    }
    db = handle;
    writable = can_write;
    return kRegistryOk;
}

void HiveDatabase::AdoptConnection(sqlite3* db, bool writable) {
    // The old connection and its cached statements go before the new handle is stored.
    CloseConnection();
    db_ = db;
    writable_ = writable;
    fork_epoch_ = g_fork_epoch.load();
    // Empty here means not yet read: Attach or Recover calls ReadContent right after adopting.
    content_ = Content::Empty;  // not read yet
    schema_created_ = false;
    struct stat st;
    // The identity is taken from path_, so even a snapshot copy is checked against the real hive
    // file when Attach looks for a replacement; a failed stat records 0 and 0.
    if (::stat(path_.c_str(), &st) == 0) {
        device_ = static_cast<std::uint64_t>(st.st_dev);
        inode_ = static_cast<std::uint64_t>(st.st_ino);
    } else {
        device_ = inode_ = 0;
    }
}

void HiveDatabase::CloseConnection() {
    // Every cached statement is finalised first, because sqlite3_close refuses to close a
    // connection that still has unfinalised statements.
    for (sqlite3_stmt*& statement : statements_) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    sqlite3_close(db_);  // rolls back an open transaction
    db_ = nullptr;
    writable_ = false;
    // Missing stands for no connection at all, which reads as an empty hive.
    content_ = Content::Missing;
    LoseBatch();
    schema_created_ = false;
}

void HiveDatabase::AbandonConnection() {
    // The parent's handle is neither finalised nor closed in the child; its statement pointers are
    // simply forgotten along with it.
    KeepAbandoned(db_);
    statements_.fill(nullptr);
    db_ = nullptr;
    writable_ = false;
    content_ = Content::Missing;
    LoseBatch();
    schema_created_ = false;
}

int HiveDatabase::Attach(bool write) {
    CheckFork();
    if (batch_open_) {
        // An open batch means a writable connection holding the write lock, so the file identity
        // check is skipped.
        return kRegistryOk;  // the batch transaction holds the file
    }
    if (db_ != nullptr) {
        // A hive file that was deleted or replaced since it was opened: the
        // keys of the old file are gone, so handles opened on it go stale.
        struct stat st;
        // The file at path_ is gone or is another file (another device or inode) than the one
        // opened.
        if (::stat(path_.c_str(), &st) != 0 || static_cast<std::uint64_t>(st.st_dev) != device_ ||
            static_cast<std::uint64_t>(st.st_ino) != inode_) {
            CloseConnection();
            // Raising generation_ makes every HiveKeyRef handed out before this point fail
            // ValidRef, except the root.
            ++generation_;
        }
    }
    int rc = kRegistryOk;
    // A new connection is needed when there is none, or when a write arrives while only a
    // read-only one is open; a write opens with kCreate, making folders and the file.
    if (db_ == nullptr || (write && !writable_)) {
        sqlite3* db = nullptr;
        bool writable = false;
        rc = OpenConnection(write ? OpenMode::kCreate : OpenMode::kReadOnly, db, writable);
        // Only a read with no connection gets here, since a create never returns kFileMissing.
        if (rc == kFileMissing) {
            CloseConnection();
            return kRegistryOk;  // content_ is Missing: an empty hive
        }
        if (rc != kRegistryOk) {
            return rc;  // a read-only connection already open stays open
        }
        // A create can still end read-only when the file exists but cannot be written.
        if (write && !writable) {
            sqlite3_close(db);
            return kRegistryAccessDenied;
        }
        AdoptConnection(db, writable);
        rc = ReadContent();
    } else if (content_ == Content::Empty) {
        rc = ReadContent();  // another process may have written the schema since
    }
    // A file with tables or marks that are not this format's is reported corrupt and never
    // written.
    if (rc == kRegistryOk && content_ == Content::Foreign) {
        rc = kRegistryCorrupt;
    }
    return rc;
}

// Reached from Read after a read-only connection met a hot journal it cannot roll back. It reopens
// read-write without creating: if the file can be written, the first read rolls the journal back
// in place; otherwise the rolled-back state is read from a private copy.
int HiveDatabase::Recover() {
    sqlite3* db = nullptr;
    bool writable = false;
    int rc = OpenConnection(OpenMode::kReadWrite, db, writable);
    if (rc == kFileMissing) {
        CloseConnection();
        return kRegistryOk;
    }
    if (rc != kRegistryOk) {
        return rc;
    }
    if (!writable) {
        sqlite3_close(db);
        return ReadFromSnapshot();
    }
    AdoptConnection(db, writable);
    return ReadContent();  // the first read rolls the hot journal back
}

namespace {

// What tells whether a file changed while it was copied.
struct FileStamp {
    // Device, inode, size and modification time to the nanosecond: any write to the file between
    // two stamps changes at least one of them.
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t seconds = 0, nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

bool StampOf(const std::string& file, FileStamp& stamp) {
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) {
        return false;
    }
    stamp = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
             static_cast<std::uint64_t>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    return true;
}

}  // namespace

int HiveDatabase::ReadFromSnapshot() {
    // The rollback journal SQLite keeps beside the hive while a transaction is open.
    const std::string journal = path_ + "-journal";
    FileStamp hive_before, journal_before;
    if (!StampOf(path_, hive_before)) {
        CloseConnection();  // removed meanwhile: an empty hive
        return kRegistryOk;
    }
    if (!StampOf(journal, journal_before)) {
        // The journal has gone meanwhile; Ok makes Read try again on the connection it already
        // has.
        return kRegistryOk;  // rolled back meanwhile: the file reads as it is now
    }
    std::error_code error;
    // mkdtemp replaces the trailing XXXXXX with a unique name and creates the folder with
    // owner-only access.
    const fs::path folder_pattern = fs::temp_directory_path(error) / "corekit-snapshot-XXXXXX";
    std::string folder = folder_pattern.string();
    if (error || ::mkdtemp(folder.data()) == nullptr) {
        return kRegistryAccessDenied;
    }
    const std::string copy = folder + "/hive";
    int rc = kRegistryAccessDenied;
    FileStamp hive_after, journal_after;
    // The copies count only when neither original changed while they were copied: both stamps
    // before and after must match, otherwise rc stays AccessDenied.
    if (fs::copy_file(path_, copy, error) && fs::copy_file(journal, copy + "-journal", error) &&
        StampOf(path_, hive_after) && StampOf(journal, journal_after) &&
        hive_after == hive_before && journal_after == journal_before) {
        // The copies keep the originals' modes; SQLite must write them.
        for (const std::string& file : {copy, copy + "-journal"})
            ::chmod(file.c_str(), 0600);
        // The copy is opened read-write so that SQLite may roll its hot journal back; the adopted
        // connection is still flagged read-only.
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(copy.c_str(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                            nullptr) == SQLITE_OK &&
            sqlite3_exec(db, "PRAGMA foreign_keys = ON;", nullptr, nullptr, nullptr) == SQLITE_OK) {
            // Reads only: writes keep going to the real file, and fail there.
            AdoptConnection(db, false);
            rc = ReadContent();  // rolls the copy back to the last commit
        } else {
            sqlite3_close(db);
        }
    }
    // The open connection keeps the rolled-back copy; nothing else needs it.
    fs::remove_all(folder, error);
    return rc;
}

// Sorts the file into one of three kinds from one row of three numbers: all zero is a new, empty
// SQLite file; this format's application id and version is Ready; anything else is Foreign. A
// database another program made, with tables but application id 0, comes out Foreign.
int HiveDatabase::ReadContent() {
    int rc = kRegistryOk;
    sqlite3_stmt* statement = Prepare(kContent, rc);
    if (statement == nullptr) {
        return rc;
    }
    ResetOnExit reset(statement);
    const int step = sqlite3_step(statement);
    if (step != SQLITE_ROW) {
        return Failure(step);
    }
    const std::int64_t application_id = sqlite3_column_int64(statement, 0);
    const std::int64_t version = sqlite3_column_int64(statement, 1);
    const std::int64_t tables = sqlite3_column_int64(statement, 2);
    if (application_id == 0 && version == 0 && tables == 0) {
        content_ = Content::Empty;
    } else if (application_id == kApplicationId && version == kSchemaVersion) {
        content_ = Content::Ready;
    } else {
        content_ = Content::Foreign;
    }
    return kRegistryOk;
}

int HiveDatabase::CreateSchema() {
    // Runs inside Write's IMMEDIATE transaction, so a schema another process created since Attach
    // is seen and not created a second time.
    int rc = ReadContent();  // inside the write transaction: decides for good
    if (rc != kRegistryOk || content_ == Content::Ready) {
        return rc;
    }
    if (content_ == Content::Foreign) {
        return kRegistryCorrupt;
    }
    // sqlite3_exec runs every statement of kSchema in turn, including the root key row with id 1.
    rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        return Failure(rc);
    }
    content_ = Content::Ready;
    // schema_created_ lets a rollback put content_ back to Empty, because the new tables disappear
    // with the transaction.
    schema_created_ = true;
    return kRegistryOk;
}

// ---------------------------------------------------------------------------
// Statements and transactions

sqlite3_stmt* HiveDatabase::Prepare(Statement id, int& code) {
    // A reference into the cache, so a successful prepare fills the slot for later calls;
    // PERSISTENT tells SQLite the statement will be kept and reused.
    sqlite3_stmt*& statement = statements_[id];
    if (statement == nullptr) {
        const int rc = sqlite3_prepare_v3(db_, kStatementText[id], -1, SQLITE_PREPARE_PERSISTENT,
                                          &statement, nullptr);
        if (rc != SQLITE_OK) {
            // The slot is cleared again so the next call tries to prepare afresh.
            sqlite3_finalize(statement);
            statement = nullptr;
            code = Failure(rc);
            return nullptr;
        }
    }
    code = kRegistryOk;
    return statement;
}

int HiveDatabase::Failure(int sqlite_code) {
    // A batch marked open while SQLite is back in autocommit mode means SQLite itself rolled the
    // whole transaction back, so the batch is counted lost and any schema made inside it is gone.
    if (batch_open_ && sqlite3_get_autocommit(db_) != 0) {
        // SQLite rolled the whole transaction back (I/O error, full disk).
        LoseBatch();
        if (schema_created_) {
            schema_created_ = false;
            content_ = Content::Empty;
        }
    }
    return MapSqlite(sqlite_code);
}

int HiveDatabase::Exec(Statement id) {
    int rc = kRegistryOk;
    sqlite3_stmt* statement = Prepare(id, rc);
    if (statement == nullptr) {
        return rc;
    }
    ResetOnExit reset(statement);
    const int step = sqlite3_step(statement);
    return step == SQLITE_DONE || step == SQLITE_ROW ? kRegistryOk : Failure(step);
}

int HiveDatabase::CommitTransaction() {
    const bool batch = batch_open_;
    // Cleared before the commit so that neither Failure nor RollbackTransaction counts this batch
    // lost a second time.
    batch_open_ = false;
    const int rc = Exec(kCommit);
    if (rc != kRegistryOk) {
        if (batch)
            ++batch_outcomes_.lost;
        // A failed COMMIT, for instance on SQLITE_BUSY, can leave the transaction open; rolling it
        // back returns the connection to autocommit mode.
        RollbackTransaction();
        return rc;
    }
    if (batch)
        ++batch_outcomes_.saved;
    // The schema is now committed, so a later rollback must not mark the hive Empty again.
    schema_created_ = false;
    return kRegistryOk;
}

void HiveDatabase::LoseBatch() {
    if (batch_open_)
        ++batch_outcomes_.lost;
    batch_open_ = false;
}

void HiveDatabase::RollbackTransaction() {
    LoseBatch();
    // ROLLBACK runs only when a transaction is still open; SQLite may already have rolled it back
    // itself.
    if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0) {
        Exec(kRollback);
    }
    if (schema_created_) {
        schema_created_ = false;
        content_ = Content::Empty;
    }
}

template <typename Fn>
int HiveDatabase::Read(bool multi_statement, Fn&& body) {
    // At most two attempts: a hot journal on the first leads to Recover and one retry.
    for (int attempt = 0;; ++attempt) {
        int rc = Attach(false);
        if (rc == kRegistryOk) {
            const bool ready = content_ == Content::Ready;
            // Several statements share one read transaction: one lock, one view.
            const bool wrap = ready && multi_statement && sqlite3_get_autocommit(db_) != 0;
            if (wrap) {
                rc = Exec(kBegin);
            }
            if (rc == kRegistryOk) {
                rc = body(ready);
            }
            if (wrap && sqlite3_get_autocommit(db_) == 0) {
                // The read transaction's result is ignored: it wrote nothing and only its lock
                // needs releasing.
                Exec(kCommit);
            }
        }
        if (rc == kNeedsRecovery && attempt == 0) {
            rc = Recover();
            if (rc == kRegistryOk) {
                continue;
            }
        }
        // A hot journal still in the way after recovery is reported as AccessDenied.
        return rc == kNeedsRecovery ? kRegistryAccessDenied : rc;
    }
}

template <typename Fn>
int HiveDatabase::Write(bool multi_statement, Fn&& body) {
    int rc = Attach(true);
    if (rc != kRegistryOk) {
        return rc == kNeedsRecovery ? kRegistryAccessDenied : rc;
    }
    // Outside a batch, each write is its own transaction, committed or rolled back before Write
    // returns.
    if (batch_depth_ == 0) {
        // IMMEDIATE takes the write lock at the start, so a competing writer waits out the busy
        // timeout and gets busy instead of failing later when trying to upgrade a read lock.
        rc = Exec(kBeginImmediate);
        if (rc != kRegistryOk) {
            return rc;
        }
        if (content_ != Content::Ready) {
            rc = CreateSchema();
        }
        if (rc == kRegistryOk) {
            rc = body();
        }
        if (rc == kRegistryOk) {
            return CommitTransaction();
        }
        RollbackTransaction();
        return rc;
    }

    // The first write of a batch opens the shared transaction and starts the clock that decides
    // when it is committed.
    if (!batch_open_) {
        rc = Exec(kBeginImmediate);
        if (rc != kRegistryOk) {
            return rc;
        }
        batch_open_ = true;
        batch_started_ = std::chrono::steady_clock::now();
    }
    if (content_ != Content::Ready) {
        rc = CreateSchema();
        if (rc != kRegistryOk) {
            return rc;
        }
    }
    // Inside the batch a savepoint keeps an operation of several statements
    // whole; a single statement is atomic by itself.
    if (multi_statement) {
        rc = Exec(kSavepoint);
        if (rc != kRegistryOk) {
            return rc;
        }
    }
    rc = body();
    // If Failure found the whole transaction rolled back, the savepoint is gone as well and is not
    // touched.
    if (multi_statement && batch_open_) {
        if (rc != kRegistryOk) {
            // Rolling back to the savepoint undoes only this operation; RELEASE then ends the
            // savepoint whether or not it failed.
            Exec(kRollbackToSavepoint);
        }
        const int released = Exec(kRelease);
        if (rc == kRegistryOk) {
            rc = released;
        }
    }
    // A batch older than kBatchInterval is committed after this write, and the next write opens a
    // new transaction.
    if (rc == kRegistryOk && batch_open_ &&
        std::chrono::steady_clock::now() - batch_started_ >= kBatchInterval) {
        rc = CommitTransaction();
    }
    return rc;
}

void HiveDatabase::BeginBatch() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only counts nesting; the transaction opens at the first write.
    ++batch_depth_;
}

int HiveDatabase::CommitBatch() {
    std::lock_guard<std::mutex> lock(mutex_);
    CheckFork();
    // Commits what the batch has so far; the batch stays in force, and the next write opens a new
    // transaction.
    return batch_open_ ? CommitTransaction() : kRegistryOk;
}

int HiveDatabase::EndBatch() {
    std::lock_guard<std::mutex> lock(mutex_);
    CheckFork();
    // An EndBatch with no batch open leaves the depth at zero and does nothing.
    if (batch_depth_ > 0 && --batch_depth_ == 0 && batch_open_) {
        return CommitTransaction();
    }
    return kRegistryOk;
}

HiveDatabase::BatchOutcomes HiveDatabase::GetBatchOutcomes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return batch_outcomes_;
}

// ---------------------------------------------------------------------------
// Keys and values

bool HiveDatabase::ValidRef(HiveKeyRef key) const {
    // The root passes in every generation, because each hive's schema gives the root the same id.
    return key.id == kRootKeyId || key.generation == generation_;
}

int HiveDatabase::KeyExists(std::int64_t id, bool& exists) {
    exists = true;
    // The root is taken to exist without a query, since the schema always inserts it.
    if (id == kRootKeyId) {
        return kRegistryOk;
    }
    int rc = kRegistryOk;
    sqlite3_stmt* statement = Prepare(kKeyExists, rc);
    if (statement == nullptr) {
        return rc;
    }
    ResetOnExit reset(statement);
    sqlite3_bind_int64(statement, 1, id);
    const int step = sqlite3_step(statement);
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
        return Failure(step);
    }
    exists = step == SQLITE_ROW;
    return kRegistryOk;
}

// Follows `path` one name at a time, matching folded names. `found` counts the names matched and
// `id` is the last key reached, so a NotFound result leaves the point where creation must resume:
// for a/b/c with only a/b present, found is 2 and id is b's id.
int HiveDatabase::Walk(std::int64_t parent, const std::vector<HiveName>& path, std::size_t& found,
                       std::int64_t& id) {
    found = 0;
    id = parent;
    bool exists = false;
    int rc = KeyExists(parent, exists);
    if (rc != kRegistryOk) {
        return rc;
    }
    if (!exists) {
        return kRegistryInvalidKey;
    }
    sqlite3_stmt* statement = Prepare(kFindKey, rc);
    if (statement == nullptr) {
        return rc;
    }
    for (const HiveName& name : path) {
        // Reset on every pass, so each name's step starts from a fresh statement.
        ResetOnExit reset(statement);
        sqlite3_bind_int64(statement, 1, id);
        BindText(statement, 2, name.fold);
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE) {
            return kRegistryNotFound;
        }
        if (step != SQLITE_ROW) {
            return Failure(step);
        }
        id = sqlite3_column_int64(statement, 0);
        ++found;
    }
    return kRegistryOk;
}

int HiveDatabase::OpenKey(HiveKeyRef parent, const std::vector<HiveName>& path, bool create,
                          HiveKeyRef& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t found = 0;
    std::int64_t id = 0;
    // Tried as a read first, so opening a key that exists takes no write lock and never creates
    // the file.
    int rc = Read(true, [&](bool ready) {
        if (!ValidRef(parent)) {
            return kRegistryInvalidKey;
        }
        if (!ready) {
            id = parent.id;
            // In an empty hive only the parent itself, reached by an empty path, can be opened.
            return path.empty() ? kRegistryOk : kRegistryNotFound;
        }
        return Walk(parent.id, path, found, id);
    });
    if (rc == kRegistryNotFound && create) {
        // The walk is repeated under the write lock, because another writer may have made part of
        // the path since the read.
        rc = Write(true, [&] {
            if (!ValidRef(parent)) {
                return kRegistryInvalidKey;
            }
            int walked = Walk(parent.id, path, found, id);
            // Ok means the whole path exists by now; any error other than NotFound also ends here.
            if (walked != kRegistryNotFound) {
                return walked;
            }
            sqlite3_stmt* statement = Prepare(kInsertKey, walked);
            if (statement == nullptr) {
                return walked;
            }
            // Inserts the missing names below the last key found, each becoming the parent of the
            // next; SQLite supplies every new id.
            for (std::size_t i = found; i < path.size(); ++i) {
                ResetOnExit reset(statement);
                sqlite3_bind_int64(statement, 1, id);
                BindText(statement, 2, path[i].name);
                BindText(statement, 3, path[i].fold);
                const int step = sqlite3_step(statement);
                if (step != SQLITE_DONE) {
                    return Failure(step);
                }
                id = sqlite3_last_insert_rowid(db_);
            }
            return kRegistryOk;
        });
    }
    if (rc == kRegistryOk) {
        key = {id, generation_};
    }
    return rc;
}

int HiveDatabase::DeleteKey(HiveKeyRef parent, const std::vector<HiveName>& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (path.empty()) {
        // Deletion needs at least one name below `parent`.
        return kRegistryInvalidName;  // the key itself, or the root: not through its parent
    }
    std::size_t found = 0;
    std::int64_t id = 0;
    int rc = Read(true, [&](bool ready) {
        if (!ValidRef(parent)) {
            return kRegistryInvalidKey;
        }
        return ready ? Walk(parent.id, path, found, id) : kRegistryNotFound;
    });
    if (rc != kRegistryOk) {
        return rc;
    }
    // The write walks again, because the key may have changed between the read transaction and
    // this one.
    return Write(true, [&] {
        if (!ValidRef(parent)) {
            return kRegistryInvalidKey;
        }
        int step_rc = Walk(parent.id, path, found, id);
        if (step_rc != kRegistryOk) {
            return step_rc;
        }
        sqlite3_stmt* statement = Prepare(kHasSubKeys, step_rc);
        if (statement == nullptr) {
            return step_rc;
        }
        {
            ResetOnExit reset(statement);
            sqlite3_bind_int64(statement, 1, id);
            const int step = sqlite3_step(statement);
            if (step == SQLITE_ROW) {
                // A key that still has subkeys is refused; only keys with no children are deleted.
                return kRegistryAccessDenied;
            }
            if (step != SQLITE_DONE) {
                return Failure(step);
            }
        }
        // The values go first, then the key whose id they reference.
        for (const Statement remove : {kDeleteValues, kDeleteKey}) {
            statement = Prepare(remove, step_rc);
            if (statement == nullptr) {
                return step_rc;
            }
            ResetOnExit reset(statement);
            sqlite3_bind_int64(statement, 1, id);
            const int step = sqlite3_step(statement);
            if (step != SQLITE_DONE) {
                return Failure(step);
            }
        }
        return kRegistryOk;
    });
}

int HiveDatabase::SetValue(HiveKeyRef key, const HiveName& name, std::uint32_t type,
                           std::span<const std::uint8_t> data) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A single upsert is atomic by itself, so no savepoint is taken.
    return Write(false, [&] {
        if (!ValidRef(key)) {
            return kRegistryInvalidKey;
        }
        bool exists = false;
        int rc = KeyExists(key.id, exists);
        if (rc != kRegistryOk) {
            return rc;
        }
        if (!exists) {
            return kRegistryInvalidKey;
        }
        sqlite3_stmt* statement = Prepare(kUpsertValue, rc);
        if (statement == nullptr) {
            return rc;
        }
        ResetOnExit reset(statement);
        // Conflicts are matched on the folded name and update only type and data, so the name
        // stored first keeps its original spelling.
        sqlite3_bind_int64(statement, 1, key.id);
        BindText(statement, 2, name.name);
        BindText(statement, 3, name.fold);
        sqlite3_bind_int64(statement, 4, type);
        if (data.empty()) {
            sqlite3_bind_zeroblob(statement, 5, 0);  // a null pointer would bind NULL
        } else {
            // SQLITE_STATIC again: `data` stays valid until the step just below.
            sqlite3_bind_blob64(statement, 5, data.data(), data.size(), SQLITE_STATIC);
        }
        const int step = sqlite3_step(statement);
        return step == SQLITE_DONE ? kRegistryOk : Failure(step);
    });
}

int HiveDatabase::QueryValue(HiveKeyRef key, const std::string& fold, std::uint32_t& type,
                             std::size_t& size, std::vector<std::uint8_t>* data) {
    std::lock_guard<std::mutex> lock(mutex_);
    return Read(false, [&](bool ready) {
        if (!ValidRef(key)) {
            return kRegistryInvalidKey;
        }
        if (!ready) {
            return kRegistryNotFound;
        }
        int rc = kRegistryOk;
        // The size-only query reads length(data), so the blob itself is never loaded.
        sqlite3_stmt* statement = Prepare(data != nullptr ? kQueryValue : kQueryValueSize, rc);
        if (statement == nullptr) {
            return rc;
        }
        ResetOnExit reset(statement);
        sqlite3_bind_int64(statement, 1, key.id);
        BindText(statement, 2, fold);
        const int step = sqlite3_step(statement);
        if (step == SQLITE_ROW) {
            type = static_cast<std::uint32_t>(sqlite3_column_int64(statement, 0));
            if (data != nullptr) {
                const auto* bytes =
                    static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, 1));
                size = static_cast<std::size_t>(sqlite3_column_bytes(statement, 1));
                // An empty blob comes back as a null pointer, which is why no bytes are copied
                // then.
                data->assign(bytes, bytes + (bytes != nullptr ? size : 0));
            } else {
                size = static_cast<std::size_t>(sqlite3_column_int64(statement, 1));
            }
            return kRegistryOk;
        }
        if (step != SQLITE_DONE) {
            return Failure(step);
        }
        bool exists = false;
        // No row could mean either a missing value or a key that was deleted; KeyExists tells the
        // two apart.
        rc = KeyExists(key.id, exists);
        return rc != kRegistryOk ? rc : exists ? kRegistryNotFound : kRegistryInvalidKey;
    });
}

// Subkeys are listed in folded-name order and `index` becomes the OFFSET, so an index points at
// the same key only while no key under `key` is added or removed.
int HiveDatabase::EnumSubKey(HiveKeyRef key, std::uint32_t index, std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return Read(false, [&](bool ready) {
        if (!ValidRef(key)) {
            return kRegistryInvalidKey;
        }
        if (!ready) {
            // An empty hive has no subkeys below any valid key.
            return kRegistryNoMoreItems;
        }
        int rc = kRegistryOk;
        sqlite3_stmt* statement = Prepare(kEnumSubKey, rc);
        if (statement == nullptr) {
            return rc;
        }
        ResetOnExit reset(statement);
        sqlite3_bind_int64(statement, 1, key.id);
        sqlite3_bind_int64(statement, 2, index);
        const int step = sqlite3_step(statement);
        if (step == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            // sqlite3_column_bytes, called after sqlite3_column_text, gives the UTF-8 length in
            // bytes.
            name.assign(text != nullptr ? text : "",
                        static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
            return kRegistryOk;
        }
        if (step != SQLITE_DONE) {
            return Failure(step);
        }
        bool exists = false;
        rc = KeyExists(key.id, exists);
        return rc != kRegistryOk ? rc : exists ? kRegistryNoMoreItems : kRegistryInvalidKey;
    });
}

int HiveDatabase::EnumValue(HiveKeyRef key, std::uint32_t index, std::string& name,
                            std::uint32_t& type, std::vector<std::uint8_t>& data) {
    std::lock_guard<std::mutex> lock(mutex_);
    return Read(false, [&](bool ready) {
        if (!ValidRef(key)) {
            return kRegistryInvalidKey;
        }
        if (!ready) {
            return kRegistryNoMoreItems;
        }
        int rc = kRegistryOk;
        sqlite3_stmt* statement = Prepare(kEnumValue, rc);
        if (statement == nullptr) {
            return rc;
        }
        ResetOnExit reset(statement);
        sqlite3_bind_int64(statement, 1, key.id);
        sqlite3_bind_int64(statement, 2, index);
        const int step = sqlite3_step(statement);
        if (step == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            name.assign(text != nullptr ? text : "",
                        static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
            type = static_cast<std::uint32_t>(sqlite3_column_int64(statement, 1));
            const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, 2));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, 2));
            // An empty blob arrives as a null pointer and becomes an empty vector.
            data.assign(bytes, bytes + (bytes != nullptr ? size : 0));
            return kRegistryOk;
        }
        if (step != SQLITE_DONE) {
            return Failure(step);
        }
        bool exists = false;
        rc = KeyExists(key.id, exists);
        return rc != kRegistryOk ? rc : exists ? kRegistryNoMoreItems : kRegistryInvalidKey;
    });
}

int HiveDatabase::SubKeyCount(HiveKeyRef key, std::uint32_t& count) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Multi-statement, so the existence check and the count are read in one transaction and see
    // the same state.
    return Read(true, [&](bool ready) {
        if (!ValidRef(key)) {
            return kRegistryInvalidKey;
        }
        count = 0;
        // In an empty hive every valid reference counts no subkeys.
        if (!ready) {
            return kRegistryOk;
        }
        bool exists = false;
        int rc = KeyExists(key.id, exists);
        if (rc != kRegistryOk) {
            return rc;
        }
        if (!exists) {
            return kRegistryInvalidKey;
        }
        sqlite3_stmt* statement = Prepare(kCountSubKeys, rc);
        if (statement == nullptr) {
            return rc;
        }
        ResetOnExit reset(statement);
        sqlite3_bind_int64(statement, 1, key.id);
        const int step = sqlite3_step(statement);
        if (step != SQLITE_ROW) {
            return Failure(step);
        }
        count = static_cast<std::uint32_t>(sqlite3_column_int64(statement, 0));
        return kRegistryOk;
    });
}

}  // namespace platform
