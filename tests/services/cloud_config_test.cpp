/*
 * These tests exercise how a signed master document is fetched, verified, cached and applied, and
 * how the running version is judged against it. The fixture swaps process-wide state, namely the
 * verification key and the config_host setting, for its own and puts both back afterwards. A test
 * usually installs a master handler on the loopback server, then pumps the application until the
 * asynchronous answer arrives. Time moves by explicit advances, so expiry is tested without
 * waiting. Resetting CloudConfig in the middle of a test imitates a new start that has just the
 * disk cache left.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/quibix_key.h"
#include "platform/app/application.h"
#include "platform/http_test_support.h"
#include "platform/settings/settings.h"
#include "services/cloud_config.h"
#include "services/download_cache.h"
#include "services/online_test_support.h"

namespace crypto = platform::crypto;
using http_test::HttpReply;
using http_test::HttpRequest;
using Result = CloudConfig::VersionCheckResult;

namespace {

// Signs documents with a private key of its own and installs the matching public key, so
// CloudConfig accepts what Signed() produces. The key pair is shared by the whole suite because
// generating RSA keys is slow.
struct CloudConfigTest : OnlineTest {
    static void SetUpTestSuite() { pair_ = new crypto::RsaKeyPair(*crypto::GenerateRsaKeyPair(2048, 17)); }
    static void TearDownTestSuite() {
        delete pair_;
        pair_ = nullptr;
    }
    // The old key and host must be saved before they are overwritten, since TearDown restores them
    // from these copies. The base fixture runs first because t is used below. Version "1.2.3" on
    // "Android" is what the version lists in the tests are matched against.
    void SetUp() override {
        OnlineTest::SetUp();
        savedE_ = QuibixKey::E;
        savedN_ = QuibixKey::N;
        std::array<std::uint8_t, 256> mask{};
        ASSERT_TRUE(crypto::RandomBytes(mask));
        ASSERT_TRUE(QuibixKey::SetParams(pair_->publicKey, mask));
        savedHost_ = platform::Settings::Global().Find("config_host").value_or("");
        CloudConfig::ResetForTests();
        auto& app = t->Service<platform::AppInfo>();
        app.SetVersion("1.2.3");
        app.SetPlatform("Android");
    }
    // The server stops first, so no handler answers while the fixture is being dismantled.
    // CloudConfig is reset again so that a configuration verified with the test key does not reach
    // the next test.
    void TearDown() override {
        server.Stop();
        OnlineTest::TearDown();
        CloudConfig::ResetForTests();
        platform::Settings::Global().Set("config_host", savedHost_);
        QuibixKey::E = savedE_;
        QuibixKey::N = savedN_;
    }

    // Builds the wire form: one line with the prefix and the Base64 signature, then the body. The
    // signature covers the body alone, without the first line or its line break, so changing a
    // single body character afterwards invalidates it.
    static std::string Signed(const std::string& body) {
        const auto sig = crypto::RsaSha256Sign(pair_->privateKeyPem, crypto::AsBytes(body));
        return "//sig-0:" + crypto::Base64Encode(*sig) + "\n" + body;
    }
    // Serves the master document from this test's server.
    void ServeMaster(std::function<HttpReply(const HttpRequest&)> handler) {
        server.On(CloudConfig::DEFAULT_MAIN_PATH, std::move(handler));
        server.Start();
        platform::Settings::Global().Set("config_host", server.base());
    }
    // Turns the callback form into a plain return value by pumping until the answer comes. A null
    // result is a legitimate answer, which is why a separate flag records the call.
    std::shared_ptr<const CloudConfig> Current() {
        std::shared_ptr<const CloudConfig> got;
        bool called = false;
        CloudConfig::GetCurrent([&](std::shared_ptr<const CloudConfig> c) { got = c, called = true; });
        EXPECT_TRUE(PumpUntil([&] { return called; }));
        return got;
    }
    // The callback must come exactly once; a second call during the pumping fails the test. The
    // Valid fallback merely lets the function return after PumpUntil has already reported a
    // missing answer.
    Result Check() {
        std::optional<Result> got;
        CloudConfig::CheckUpdateRequired([&](Result r) {
            EXPECT_FALSE(got) << "called once";
            got = r;
        });
        EXPECT_TRUE(PumpUntil([&] { return got.has_value(); }));
        return got.value_or(Result::Valid);
    }
    int MasterHits() const { return server.Hits(CloudConfig::DEFAULT_MAIN_PATH); }

    http_test::LoopbackServer server;
    static inline crypto::RsaKeyPair* pair_ = nullptr;
    std::array<std::uint8_t, 1> savedE_{};
    std::array<std::uint8_t, 512> savedN_{};
    std::string savedHost_;
};

}  // namespace

TEST_F(CloudConfigTest, TheVersionCheckDecisionTable) {
    struct Case {
        std::optional<std::string> document;
        Result result;
    };
    // A bare list means "current versions". In the object form a match in "current" wins, even
    // over a blacklist entry. Otherwise a blacklist match, or a whitelist that lacks our version,
    // gives Blacklisted, and the rest gives UpdateRequired. Entries match exactly, either "1.2.3"
    // or "Android 1.2.3", so a different case or a trailing blank does not count. Documents of the
    // wrong shape give Valid, so a broken answer does not lock users out.
    const std::vector<Case> cases = {
        {std::nullopt, Result::Valid},
        {"false", Result::Valid},
        {"true", Result::UpdateRequired},
        {"[\"1.2.3\"]", Result::Valid},
        {"[\"Android 1.2.3\"]", Result::Valid},
        {"[\"1.2.4\"]", Result::UpdateRequired},
        {"[]", Result::UpdateRequired},
        {"[\"android 1.2.3\", \"1.2.3 \"]", Result::UpdateRequired},
        {"{\"current\":[\"1.3\"],\"blacklisted\":[\"1.2.3\"]}", Result::Blacklisted},
        {"{\"current\":[\"1.3\"]}", Result::UpdateRequired},
        {"{\"current\":[\"1.3\"],\"whitelisted\":[]}", Result::Blacklisted},
        {"{\"current\":[\"1.3\"],\"whitelisted\":[\"1.2.3\"]}", Result::UpdateRequired},
        {"{\"current\":[\"1.2.3\"],\"blacklisted\":[\"1.2.3\"]}", Result::Valid},
        {"{}", Result::UpdateRequired},
        {"not json", Result::Valid},
        {"{\"current\":\"1.3\"}", Result::Valid},
        {"{\"current\":[\"1.3\"],\"blacklisted\":7}", Result::Valid},
        {"42", Result::Valid},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CloudConfig::CheckVersionDocument(c.document), c.result) << c.document.value_or("<none>");
    }
    // The entry that matched on Android no longer does, because the platform name is part of the
    // comparison.
    t->Service<platform::AppInfo>().SetPlatform("Linux");
    EXPECT_EQ(CloudConfig::CheckVersionDocument("[\"Android 1.2.3\"]"), Result::UpdateRequired);
    t->Service<platform::AppInfo>().SetVersion("2");
    EXPECT_EQ(CloudConfig::CheckVersionDocument("[1, 2]"), Result::Valid) << "numbers compare by their text";
    EXPECT_FALSE(CloudConfig::ListContainsOurVersion(std::nullopt));
}

TEST_F(CloudConfigTest, ADocumentIsUsedOnlyWhenItVerifiesAndIsAnObject) {
    const std::string body =
        "{\"uri\":\"http://next/master.json\",\"updateRequired\":\"http://u\",\"updateRequired2\":\"http://u2\","
        "\"bundleRoot\":\"http://b/\",\"imageShareText\":\"share\",\"loadingScreenConfig\":\"http://l\","
        "\"translationPatchConfig\":\"http://t\",\"missionsConfig\":\"http://m\",\"adConfig\":5}";
    CloudConfig config(Signed(body));
    ASSERT_TRUE(config.valid);
    EXPECT_EQ(config.uri, "http://next/master.json");
    EXPECT_EQ(config.updateRequiredUri, "http://u2") << "updateRequired2 wins";
    EXPECT_EQ(config.bundleRootUri, "http://b/");
    EXPECT_EQ(config.imageShareText, "share");
    EXPECT_EQ(config.loadingScreenConfigUri, "http://l");
    EXPECT_EQ(config.translationPatchConfigUri, "http://t");
    EXPECT_EQ(config.missionsConfigUri, "http://m");
    EXPECT_EQ(config.adConfigUri, std::nullopt) << "a value that is not a text gives none";
    EXPECT_EQ(config.expiry, QuibixHttp::kMinDateTime) << "no cache record: expired at once";
    EXPECT_TRUE(config.HasExpired());

    EXPECT_FALSE(CloudConfig(body).valid) << "unsigned";
    // Signs first and alters the last character afterwards, so the signature belongs to a
    // different body.
    std::string tampered = Signed(body);
    tampered.back() = ']';
    EXPECT_FALSE(CloudConfig(tampered).valid);
    EXPECT_FALSE(CloudConfig(Signed("[1,2]")).valid) << "not an object";
    EXPECT_FALSE(CloudConfig(Signed("{oops")).valid);
    // The presence of updateRequired2 decides, not its type: the number 3 yields no address and
    // there is no fall back to updateRequired.
    EXPECT_EQ(CloudConfig(Signed("{\"updateRequired\":\"http://u\",\"updateRequired2\":3}")).updateRequiredUri, std::nullopt);

    // Addresses that are not http or https are dropped; the update flags stay.
    CloudConfig outside(Signed("{\"uri\":\"file:///etc/passwd\",\"translationPatchConfig\":\"res:Common/Translation/en\","
                               "\"missionsConfig\":\"HTTPS://m\",\"bundleRoot\":\"ftp://b/\",\"updateRequired\":\"true\","
                               "\"imageShareText\":\"file: is fine in a text\"}"));
    ASSERT_TRUE(outside.valid);
    EXPECT_EQ(outside.uri, std::nullopt);
    EXPECT_EQ(outside.translationPatchConfigUri, std::nullopt);
    EXPECT_EQ(outside.bundleRootUri, std::nullopt);
    EXPECT_EQ(outside.missionsConfigUri, "HTTPS://m");
    EXPECT_EQ(outside.updateRequiredUri, "true");
    EXPECT_EQ(outside.imageShareText, "file: is fine in a text");
}

TEST_F(CloudConfigTest, AFreshConfigurationIsAnsweredFromMemoryThenRevalidated) {
    // Answers 304 without a body once the client sends the entity tag back, so the second answer
    // can yield a configuration only by way of the cached copy.
    ServeMaster([](const HttpRequest& req) {
        if (req.Header("If-None-Match") == "\"m1\"") {
            HttpReply r;
            r.status = 304;
            return r.With("Cache-Control", "max-age=600");
        }
        return HttpReply::Text(Signed("{\"missionsConfig\":\"http://m\"}")).With("Cache-Control", "max-age=600").With("ETag", "\"m1\"");
    });
    auto first = Current();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->missionsConfigUri, "http://m");
    EXPECT_EQ(CloudConfig::current(), first);
    // Reads the raw file behind the cache's back; a readable field name there would mean that the
    // document was stored in plain form.
    const std::string stored = [&] {
        std::ifstream in(CloudConfig::configCache()->GetPath("master"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    EXPECT_EQ(stored.find("missionsConfig"), std::string::npos) << "the config cache is encrypted";

    // One second short of the 600 granted by max-age. No pumping follows, so the callback has to
    // run before GetCurrent returns.
    t.AdvanceUtc(599);
    std::shared_ptr<const CloudConfig> inside;
    CloudConfig::GetCurrent([&](std::shared_ptr<const CloudConfig> c) { inside = c; });
    EXPECT_EQ(inside, first) << "within ten minutes: from memory, inside the call";
    EXPECT_EQ(MasterHits(), 1);

    // Now 601 seconds after the first answer, just past the limit, so the server must be asked
    // again.
    t.AdvanceUtc(2);
    auto again = Current();
    ASSERT_EQ(MasterHits(), 2);
    EXPECT_EQ(server.Received(CloudConfig::DEFAULT_MAIN_PATH)[1].Header("If-None-Match"), "\"m1\"");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->missionsConfigUri, "http://m");
    EXPECT_FALSE(again->HasExpired()) << "the 304 renewed the expiry";

    // The next start, without network, finds the last verified configuration in the cache.
    server.Stop();
    // Drops the configuration held in memory; with the server stopped, the answer has to come from
    // disk.
    CloudConfig::ResetForTests();
    auto restarted = Current();
    ASSERT_TRUE(restarted);
    EXPECT_EQ(restarted->missionsConfigUri, "http://m");
}

TEST_F(CloudConfigTest, ADocumentFailingItsSignatureKeepsThePreviousConfiguration) {
    int served = 0;
    ServeMaster([&](const HttpRequest&) {
        const std::string good = Signed("{\"missionsConfig\":\"http://m\"}");
        std::string body = good;
        // The replacement has the same length and leaves the JSON well formed, so the signature is
        // the sole ground for refusal. The search cannot hit the signature line, as Base64
        // contains no colon.
        if (served++ > 0) body.replace(body.find("http://m"), 8, "http://x");  // tampered
        return HttpReply::Text(body).With("Cache-Control", "max-age=60");
    });
    auto first = Current();
    ASSERT_TRUE(first);
    t.AdvanceUtc(61);
    auto second = Current();
    EXPECT_EQ(MasterHits(), 2);
    // Compares pointers: the very same object must be kept, not an equal one parsed again.
    EXPECT_EQ(second, first) << "the previous configuration stays current";
    EXPECT_EQ(second->missionsConfigUri, "http://m");
}

TEST_F(CloudConfigTest, AFirstStartWithoutNetworkOrCacheAnswersNone) {
    platform::Settings::Global().Set("config_host", http_test::ClosedUrl(""));
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(Check(), Result::Valid) << "the version check never fails towards its caller";
}

TEST_F(CloudConfigTest, TheVersionCheckFollowsTheUpdateAddresses) {
    // The handler captures this string by reference, so each new assignment changes what the
    // server signs and sends next.
    std::string master;
    server.On("/update", [](const HttpRequest&) { return HttpReply::Text("[\"1.2.4\"]", "application/json").With("Cache-Control", "max-age=60"); });
    ServeMaster([&](const HttpRequest&) { return HttpReply::Text(Signed(master)).With("Cache-Control", "max-age=60"); });

    master = "{\"updateRequired\":\"" + server.url("/update") + "\",\"updateRequired2\":\"true\"}";
    EXPECT_EQ(Check(), Result::UpdateRequired);
    EXPECT_EQ(server.Hits("/update"), 0) << "\"true\" needs no download";

    // Both steps are needed before the next document counts: the advance passes the 60 seconds of
    // max-age, and the reset forgets the configuration in memory.
    t.AdvanceUtc(61);
    CloudConfig::ResetForTests();
    master = "{\"updateRequired\":\"" + server.url("/update") + "\"}";
    EXPECT_EQ(Check(), Result::UpdateRequired);
    EXPECT_EQ(server.Hits("/update"), 1);
    EXPECT_TRUE(CloudConfig::configCache()->GetFileInfo("update", false)) << "kept as entry \"update\"";

    t.AdvanceUtc(61);
    CloudConfig::ResetForTests();
    // The number 12 suppresses updateRequired as well, which leaves no address to ask and
    // therefore Valid.
    master = "{\"updateRequired\":\"" + server.url("/update") + "\",\"updateRequired2\":12}";
    EXPECT_EQ(Check(), Result::Valid);
}

TEST_F(CloudConfigTest, ReplayTemplatesAreFilledWhenAHostSetsThem) {
    CloudConfig config;
    EXPECT_EQ(config.GetReplaySubmitUri(std::nullopt, 5, {1, 2}), std::nullopt);
    config.replaySubmitUri = "http://r/${user_id}/${length}/${md5}";
    config.replayFetchUri = "http://r/${user_id}/${replay_id}";
    // The hash is written in URL-safe Base64 without padding: the bits of FB FF split into 62, 63
    // and 60, giving "-", "_" and "8".
    EXPECT_EQ(config.GetReplaySubmitUri(std::string("u1"), 1234, {0xFB, 0xFF}), "http://r/u1/1234/-_8");
    // A missing user and an empty hash become empty text; the slashes around them stay.
    EXPECT_EQ(config.GetReplaySubmitUri(std::nullopt, 1, {}), "http://r//1/");
    EXPECT_EQ(config.GetReplayFetchUri(std::string("u"), "abc"), "http://r/u/abc");
}
