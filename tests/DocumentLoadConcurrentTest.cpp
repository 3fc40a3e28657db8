// Separate documents loaded and saved on separate threads at once, through
// the SVG module, which the first lookups load: each thread gets what one
// thread alone gets, failures included.
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "modules/system/Application.h"
#include "platform/Utf8.h"
#include "services/ECoreException.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"

namespace {

const std::string kFixtures = std::string(COREKIT_SOURCE_DIR) + "/tests/fixtures/svg/";
const char* const kFiles[] = {"editor-drawing.svg", "exported-drawing.svg",
                              "units-animations-styles.svg"};

// The saved text of each fixture, then the error of a broken document.
std::vector<std::string> LoadAndSave(int first) {
    // Visits the fixtures starting at index first, so threads with different values open different
    // files at the same moment. Results are pushed in visit order, and the broken document's
    // result comes last.
    std::vector<std::string> results;
    XmlNamespace* svg = LookupNamespace(System::String(u"http://www.w3.org/2000/svg"));
    if (!svg)
        return {"no SVG namespace"};
    for (std::size_t k = 0; k < std::size(kFiles); ++k) {
        // With first 2, k = 0, 1, 2 open files 2, 0, 1.
        const std::string path = kFixtures + kFiles[(first + k) % std::size(kFiles)];
        SmartPtr<XmlObject> root(svg->CreateObject(nullptr, u"svg"));
        try {
            root->LoadFromFile(platform::ToUtf16(path).c_str(), nullptr, 0);
            System::String text;
            root->SaveToString(text, 1);
            results.push_back(platform::ToUtf8(text.View()));
        } catch (const ECoreException& error) {
            results.push_back("error: " + platform::ToUtf8(error.GetMessageText()));
        }
    }
    SmartPtr<XmlObject> broken(svg->CreateObject(nullptr, u"svg"));
    try {
        broken->LoadFromString(u"<svg xmlns='http://www.w3.org/2000/svg'><g></svg>", nullptr, 0);
        results.push_back("loaded");
    } catch (const ECoreException& error) {
        results.push_back("error: " + platform::ToUtf8(error.GetMessageText()));
    }
    // Back in the order of kFiles.
    std::rotate(results.begin(), results.begin() + (std::size(kFiles) - first) % std::size(kFiles),
                results.begin() + std::size(kFiles));
    return results;
}

// Counts what it receives, from any thread.
class CountingListener : public System::MessageListener {
public:
    void ReceiveMessage(std::int32_t, System::String) override {
        // Messages arrive from the worker threads, so the count is guarded.
        std::lock_guard guard(mutex_);
        ++count_;
    }
    bool WantsKind(std::int32_t) override { return true; }
    int Count() {
        std::lock_guard guard(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    int count_ = 0;
};

TEST(DocumentLoadConcurrent, EightThreadsLoadAndSaveTheirOwnDocuments) {
    // Validation warnings and the errors go to a listener while the threads
    // run.
    const SmartPtr<CountingListener> listener(new CountingListener);
    System::AddMessageListener(listener.Get());
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<std::vector<std::string>> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // All eight threads wait here, so their first namespace lookups, which load the SVG
            // module, run together.
            start.arrive_and_wait();
            for (int round = 0; round < 3; ++round)
                results[i] = LoadAndSave((i + round) % static_cast<int>(std::size(kFiles)));
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The reference is taken after the threads have joined, by the same function on one thread.
    const std::vector<std::string> serial = LoadAndSave(0);
    ASSERT_EQ(serial.size(), std::size(kFiles) + 1);
    for (std::size_t k = 0; k < std::size(kFiles); ++k)
        EXPECT_NE(serial[k].find("<svg"), std::string::npos) << serial[k].substr(0, 200);
    EXPECT_EQ(serial.back(),
              "error: #text (1,50):Opening and ending tag mismatch: g line 1 and svg");
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(results[i], serial) << "thread " << i;
    // Removed before the count is read; the SmartPtr keeps the listener alive for the Count call.
    System::RemoveMessageListener(listener.Get());
    // Shows that messages were published during the loads and reached the listener.
    EXPECT_GT(listener->Count(), 0);
}

}  // namespace
