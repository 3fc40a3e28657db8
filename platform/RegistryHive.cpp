/*
 * Provides registry-style keys and values stored in hive files. A hive resolves to a file path,
 * and each path gets one HiveDatabase per process, shared through a map that is never destroyed. A
 * RegistryKeyHandle is a shared pointer to that database plus a key id and generation; each
 * operation checks the handle and the name, converts UTF-16 names to UTF-8 pairs of the name as
 * given and its folded form, and forwards to the database, returning its registry code.
 * RegistryErrorCode turns those codes into error numbers, and RegistryWriteBatch holds a batch
 * open on a hive's database for its own lifetime.
 */
#include "platform/RegistryHive.h"

#include <cerrno>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/HiveDatabase.h"
#include "platform/RegistryName.h"
#include "platform/SystemError.h"
#include "platform/Utf8.h"

namespace platform {

namespace {

// HOME when set and non-empty, else the home directory of the passwd entry for the real user id;
// empty when neither gives one.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return home;
    }
    // Room for the strings getpwuid_r fills in; any failure of the call, a buffer too small
    // included, falls through to the empty result.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

// One database object per hive file and process. Never destroyed: settings
// are read during static initialisation and may be read during static
// destruction, in any order relative to this table.
struct Connections {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<HiveDatabase>> by_path;
};

Connections& GetConnections() {
    // A function-local static, so the pointer is set exactly once, thread-safely, on the first
    // call.
    static Connections* connections = new Connections;
    return *connections;
}

std::shared_ptr<HiveDatabase> DatabaseFor(RegistryHive hive) {
    std::string path = RegistryHivePath(hive);
    Connections& connections = GetConnections();
    std::lock_guard<std::mutex> lock(connections.mutex);
    // operator[] adds an empty slot for a path not seen yet, so the first request creates the
    // database under the lock and every later one, from any thread, shares it until
    // ResetRegistryConnections.
    std::shared_ptr<HiveDatabase>& database = connections.by_path[path];
    if (database == nullptr) {
        database = std::make_shared<HiveDatabase>(std::move(path), hive == RegistryHive::User);
    }
    return database;
}

// The folded form is the only one QueryValue and QueryValueInfo look up by.
HiveName MakeName(std::u16string_view name) {
    return {ToUtf8(name), ToUtf8(FoldRegistryName(name))};
}

// Splits with SplitRegistryPath and converts each part with MakeName; on a refused path it returns
// false and leaves names untouched.
bool MakeKeyPath(std::u16string_view path, std::vector<HiveName>& names) {
    std::vector<std::u16string_view> parts;
    if (!SplitRegistryPath(path, parts)) {
        return false;
    }
    names.clear();
    names.reserve(parts.size());
    for (const std::u16string_view part : parts) {
        names.push_back(MakeName(part));
    }
    return true;
}

}  // namespace

// The hive's variable overrides either default. Otherwise the machine hive uses its fixed path,
// and the user hive is under an absolute XDG_CONFIG_HOME or the home folder's .config: with
// XDG_CONFIG_HOME=rel and HOME=/home/u it is /home/u/.config/corekit/user.hive. Empty when no home
// folder is found.
std::string RegistryHivePath(RegistryHive hive) {
    const char* variable = hive == RegistryHive::Machine ? kMachineHiveVariable : kUserHiveVariable;
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
        return value;
    }
    if (hive == RegistryHive::Machine) {
        return kDefaultMachineHivePath;
    }
    // XDG: a relative XDG_CONFIG_HOME is invalid and ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return std::string(config) + "/corekit/user.hive";
    }
    const std::string home = HomeFolder();
    if (home.empty()) {
        return {};
    }
    return home + "/.config/corekit/user.hive";
}

// Handles and batches that still hold a database keep it alive; later Root calls and batches get a
// new object for the same path.
void ResetRegistryConnections() {
    Connections& connections = GetConnections();
    std::lock_guard<std::mutex> lock(connections.mutex);
    connections.by_path.clear();
}

// ---------------------------------------------------------------------------
// RegistryKeyHandle

RegistryKeyHandle::RegistryKeyHandle() noexcept = default;
RegistryKeyHandle::~RegistryKeyHandle() = default;

RegistryKeyHandle::RegistryKeyHandle(std::shared_ptr<HiveDatabase> db, std::int64_t id,
                                     std::uint64_t generation) noexcept
    : db_(std::move(db)), id_(id), generation_(generation) {}

// Close zeroes the id and generation that moving db_ alone leaves behind, so the moved-from handle
// is fully closed.
RegistryKeyHandle::RegistryKeyHandle(RegistryKeyHandle&& other) noexcept
    : db_(std::move(other.db_)), id_(other.id_), generation_(other.generation_) {
    other.Close();
}

RegistryKeyHandle& RegistryKeyHandle::operator=(RegistryKeyHandle&& other) noexcept {
    // Without this check a self-move would end in Close emptying the handle itself.
    if (this != &other) {
        db_ = std::move(other.db_);
        id_ = other.id_;
        generation_ = other.generation_;
        other.Close();
    }
    return *this;
}

void RegistryKeyHandle::Close() noexcept {
    db_.reset();
    id_ = 0;
    generation_ = 0;
}

RegistryKeyHandle RegistryKeyHandle::Root(RegistryHive hive) {
    std::shared_ptr<HiveDatabase> db = DatabaseFor(hive);
    const HiveKeyRef root = db->Root();
    return RegistryKeyHandle(std::move(db), root.id, root.generation);
}

// On any failure the returned handle is closed, and the reason goes to code when given:
// kRegistryInvalidKey for a closed parent, kRegistryInvalidName for a path SplitRegistryPath
// refuses, otherwise what OpenKey reports.
RegistryKeyHandle RegistryKeyHandle::Open(const RegistryKeyHandle& parent, std::u16string_view path,
                                          bool create, int* code) {
    RegistryKeyHandle key;
    std::vector<HiveName> names;
    int rc = kRegistryOk;
    if (parent.db_ == nullptr) {
        rc = kRegistryInvalidKey;
    } else if (!MakeKeyPath(path, names)) {
        rc = kRegistryInvalidName;
    } else {
        HiveKeyRef ref;
        rc = parent.db_->OpenKey({parent.id_, parent.generation_}, names, create, ref);
        if (rc == kRegistryOk) {
            // The new handle shares the parent's database.
            key = RegistryKeyHandle(parent.db_, ref.id, ref.generation);
        }
    }
    if (code != nullptr) {
        *code = rc;
    }
    return key;
}

int RegistryKeyHandle::DeleteKey(const RegistryKeyHandle& parent, std::u16string_view path) {
    if (parent.db_ == nullptr) {
        return kRegistryInvalidKey;
    }
    std::vector<HiveName> names;
    // A path that splits into no names is refused as an invalid name before the database is asked.
    if (!MakeKeyPath(path, names) || names.empty()) {
        return kRegistryInvalidName;
    }
    return parent.db_->DeleteKey({parent.id_, parent.generation_}, names);
}

int RegistryKeyHandle::SetValue(std::u16string_view name, std::uint32_t type,
                                std::span<const std::uint8_t> data) const {
    if (db_ == nullptr) {
        return kRegistryInvalidKey;
    }
    if (!IsValidRegistryValueName(name)) {
        return kRegistryInvalidName;
    }
    return db_->SetValue({id_, generation_}, MakeName(name), type, data);
}

// UTF-16 little-endian with a two-byte terminator: u"Ab" becomes 41 00 62 00 00 00, six bytes,
// exactly the 2 * (size + 1) reserved.
int RegistryKeyHandle::SetString(std::u16string_view name, std::u16string_view text) const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(2 * (text.size() + 1));
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return SetValue(name, kRegistryString, bytes);
}

int RegistryKeyHandle::SetDword(std::u16string_view name, std::uint32_t value) const {
    // Little-endian: 0x12345678 is stored as 78 56 34 12.
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return SetValue(name, kRegistryDword, bytes);
}

int RegistryKeyHandle::QueryValue(std::u16string_view name, RegistryValue& value) const {
    if (db_ == nullptr) {
        return kRegistryInvalidKey;
    }
    if (!IsValidRegistryValueName(name)) {
        return kRegistryInvalidName;
    }
    // The database reports the size too, but RegistryValue takes only type and bytes, so it is
    // dropped.
    std::size_t size = 0;
    return db_->QueryValue({id_, generation_}, ToUtf8(FoldRegistryName(name)), value.type, size,
                           &value.data);
}

int RegistryKeyHandle::QueryValueInfo(std::u16string_view name, RegistryValueInfo& info) const {
    if (db_ == nullptr) {
        return kRegistryInvalidKey;
    }
    if (!IsValidRegistryValueName(name)) {
        return kRegistryInvalidName;
    }
    // A null data pointer asks for type and size without copying the bytes.
    return db_->QueryValue({id_, generation_}, ToUtf8(FoldRegistryName(name)), info.type, info.size,
                           nullptr);
}

int RegistryKeyHandle::EnumSubKey(std::uint32_t index, std::u16string& name) const {
    if (db_ == nullptr) {
        return kRegistryInvalidKey;
    }
    std::string utf8;
    const int rc = db_->EnumSubKey({id_, generation_}, index, utf8);
    // name changes only on success; on any other code it keeps its old contents.
    if (rc == kRegistryOk) {
        name = ToUtf16(utf8);
    }
    return rc;
}

int RegistryKeyHandle::EnumValue(std::uint32_t index, std::u16string& name,
                                 RegistryValue& value) const {
    if (db_ == nullptr) {
        return kRegistryInvalidKey;
    }
    std::string utf8;
    const int rc = db_->EnumValue({id_, generation_}, index, utf8, value.type, value.data);
    if (rc == kRegistryOk) {
        name = ToUtf16(utf8);
    }
    return rc;
}

int RegistryKeyHandle::SubKeyCount(std::uint32_t& count) const {
    if (db_ == nullptr) {
        return kRegistryInvalidKey;
    }
    return db_->SubKeyCount({id_, generation_}, count);
}

// Maps registry codes onto errno values, or onto the platform's own numbers for a corrupt
// database, an exhausted enumeration and an invalid key; any other code is returned unchanged.
int RegistryErrorCode(int result) {
    switch (result) {
        case kRegistryNotFound:
            return ENOENT;
        case kRegistryAccessDenied:
            return EACCES;
        case kRegistryInvalidName:
            return EINVAL;
        case kRegistryDiskFull:
            return ENOSPC;
        case kRegistryBusy:
            return EBUSY;
        case kRegistryCorrupt:
            return kErrorBadDatabase;
        case kRegistryIoFailed:
            return EIO;
        case kRegistryNoMoreItems:
            return kErrorNoMoreItems;
        case kRegistryInvalidKey:
            return kErrorInvalidKey;
        default:
            return result;
    }
}

// ---------------------------------------------------------------------------
// RegistryWriteBatch

RegistryWriteBatch::RegistryWriteBatch(RegistryHive hive) : db_(DatabaseFor(hive)) {
    // The destructor ends the batch, so it spans this object's lifetime; holding db_ keeps the
    // database alive across ResetRegistryConnections.
    db_->BeginBatch();
}

RegistryWriteBatch::~RegistryWriteBatch() {
    db_->EndBatch();
}

int RegistryWriteBatch::Commit() {
    return db_->CommitBatch();
}

// Both counts come from the database's batch outcomes, not from this object.
std::uint64_t RegistryWriteBatch::SavedCount() const {
    return db_->GetBatchOutcomes().saved;
}

std::uint64_t RegistryWriteBatch::LostCount() const {
    return db_->GetBatchOutcomes().lost;
}

}  // namespace platform
