#include "services/AnalyticsModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "root/KestTemplate.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/services/AnalyticsService.h"
#include "runtime/services/SocialService.h"

using namespace KestTemplateNamespace;
using Parameter = AnalyticsModule::Parameter;
using Progression = AnalyticsModule::Progression;
using kest::AnalyticsRecord;

namespace {

class AnalyticsModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        module = &rt.CreateObject("Analytics").AddComponent<AnalyticsModule>();
        KestTemplate::Analytics = kest::Ref<AnalyticsModule>(module);
    }
    // The reference is global and outlives the fixture, so it is cleared before the engine that
    // owns the module goes away.
    void TearDown() override { KestTemplate::Analytics.Reset(); }

    // Needs at least one record, since back() on an empty list is undefined. LastId checks for
    // that and answers a marker text instead.
    const AnalyticsRecord& Last() const { return service().Recent().back(); }
    kest::AnalyticsService& service() const { return module->Analytics(); }
    std::string LastId() const { return service().Recent().empty() ? "<none>" : Last().id; }

    kest::Engine rt;
    // Points to a component owned by rt. The test that destroys the object sets this to null.
    AnalyticsModule* module = nullptr;
};

// Works on its own copy, so calls can be nested and the argument stays as it was. The flag is what
// makes the index count; a progression without it sends no checkpoint name.
Progression WithCheckpoint(Progression p, int index) {
    p.hasCheckpoint = true;
    p.checkpoint.index = index;
    return p;
}
// The separate flag lets a score of 0 be told apart from no score at all.
Progression WithScore(Progression p, int score) {
    p.hasScore = true;
    p.score = score;
    return p;
}

TEST_F(AnalyticsModuleTest, ProgressionNamesAndForms) {
    struct Case {
        Progression progression;
        std::vector<std::string> names;
        std::optional<int> score;
    };
    // Level numbers are padded to at least two digits, with the sign outside the padding: 7 gives
    // level_07, 123 gives level_123 and -7 gives level_-07. Text is sent unchanged, but empty or
    // null text falls back to level 0, hence level_00. A checkpoint adds a second name, and a
    // score travels beside the names rather than in them.
    const std::vector<Case> cases = {
        {Progression(7), {"level_07"}, std::nullopt},
        {Progression(12), {"level_12"}, std::nullopt},
        {Progression(123), {"level_123"}, std::nullopt},
        {Progression(-7), {"level_-07"}, std::nullopt},
        {Progression("LEVEL_3_STARTED"), {"LEVEL_3_STARTED"}, std::nullopt},
        {Progression(""), {"level_00"}, std::nullopt},
        {Progression(static_cast<const char*>(nullptr)), {"level_00"}, std::nullopt},
        {WithCheckpoint(Progression(7), 4), {"level_07", "checkpoint_04"}, std::nullopt},
        {WithScore(WithCheckpoint(Progression(7), 4), 90), {"level_07", "checkpoint_04"}, 90},
        {WithScore(Progression(7), 0), {"level_07"}, 0},
    };
    for (const Case& c : cases) {
        module->LevelStartedEvent(c.progression);
        const AnalyticsRecord& r = Last();
        EXPECT_EQ(r.kind, AnalyticsRecord::Kind::Progression);
        EXPECT_EQ(r.names, c.names) << c.names[0];
        // Compares optionals, so the last case passes only if 0 was sent as a real score; an
        // absent one would not be equal.
        EXPECT_EQ(r.score, c.score) << c.names[0];
    }
}

// The same progression goes through all four operations, so the status alone tells them apart. A
// skipped level cannot be distinguished from a completed one by its status.
TEST_F(AnalyticsModuleTest, LevelOperationsSendTheirStatus) {
    Progression p("LEVEL_4_STARTED");
    module->LevelStartedEvent(p);
    EXPECT_EQ(Last().status, ProgressionStatus::Start);
    module->LevelCompletedEvent(p);
    EXPECT_EQ(Last().status, ProgressionStatus::Complete);
    module->LevelFailedEvent(p);
    EXPECT_EQ(Last().status, ProgressionStatus::Fail);
    module->LevelSkippedEvent(p);
    EXPECT_EQ(Last().status, ProgressionStatus::Complete);  // a skip counts as a completion
}

TEST_F(AnalyticsModuleTest, NamedEventIds) {
    const std::vector<Parameter> none;
    const std::vector<Parameter> menuShop = {Parameter("menu", "shop")};
    const std::vector<Parameter> ab = {Parameter("a", "x"), Parameter("b", 2)};
    // Null text is sent as an empty value but keeps its name and underscore, which gives the
    // segment n_ in the mixed case.
    Parameter nullText("n", static_cast<const char*>(nullptr));
    // Built as an integer and then switched by hand. The id must follow valueType and print 2.5,
    // not the 0 given to the constructor.
    Parameter dbl("d", 0);
    dbl.valueType = Parameter::ValueType::Double;
    dbl.valueDouble = 2.5;
    Parameter negative("v", -12);
    const std::vector<Parameter> mixed = {nullText, dbl, negative};

    struct Case {
        // Kept as a function so that it runs inside the loop, right before its id is compared;
        // sending while the table is being built would leave just the last record to look at.
        std::function<void()> send;
        std::string id;
    };
    // An id is the event name followed by one name_value segment for each parameter, joined by
    // colons: evt with a = x and b = 2 becomes evt:a_x:b_2. Segments the module adds itself follow
    // the caller's, as in step_intro after b_2. The unlock count appears for 3 but is left out for
    // 0 and -1. A transaction gives place, reason, currency and item, without the last segment
    // when the item is empty or omitted. Its amounts stay out of the id, as does the number passed
    // to CustomEvent.
    const std::vector<Case> cases = {
        {[&] { module->CustomEvent("open_menu", 3, menuShop); }, "open_menu:menu_shop"},
        {[&] { module->CustomEvent("open_menu", 3, {Parameter("menu", "gallery")}); },
         "open_menu:menu_gallery"},
        {[&] { module->CustomEvent("open_menu", 3, none); }, "open_menu"},
        {[&] { module->CustomEvent("open_menu", 3); }, "open_menu"},
        {[&] { module->CustomEvent("evt", 0, ab); }, "evt:a_x:b_2"},
        {[&] { module->CustomEvent("evt", 0, mixed); }, "evt:n_:d_2.5:v_-12"},
        {[&] { module->TutorialCompletedEvent(3); }, "tutorial_completed:step_3"},
        {[&] { module->TutorialCompletedEvent("intro", ab); }, "tutorial_completed:a_x:b_2:step_intro"},
        {[&] { module->ContentUnlockedEvent("Hats_RedCap", -1, 2, none); },
         "content_unlock:content_Hats_RedCap"},
        {[&] { module->ContentUnlockedEvent("Hats_RedCap", 0, 2); }, "content_unlock:content_Hats_RedCap"},
        {[&] { module->ContentUnlockedEvent("Hats", 3, 2, menuShop); },
         "content_unlock:menu_shop:content_Hats:unlock_count_3"},
        {[&] { module->TransactionEvent("shop", "coin", 5, -100, 900, "buy_Hats", "RedCap"); },
         "shop:buy_Hats:coin:RedCap"},
        {[&] { module->TransactionEvent("shop", "coin", 5, 0, 900, "rewarded_ad_Hats", "RedCap"); },
         "shop:rewarded_ad_Hats:coin:RedCap"},
        {[&] { module->TransactionEvent("shop", "coin", 5, 500, 1400, "rewarded_ad_coins", ""); },
         "shop:rewarded_ad_coins:coin"},
        {[&] { module->TransactionEvent("shop", "coin", 5, 500, 1400, "rewarded_ad_coins"); },
         "shop:rewarded_ad_coins:coin"},
        {[&] { module->UpgradePurchasedEvent("Speed", 4, 9, "coin", 250, 10); },
         "upgrade_purchase:Speed_4:coin"},
    };
    for (const Case& c : cases) {
        c.send();
        EXPECT_EQ(LastId(), c.id);
        EXPECT_EQ(Last().kind, AnalyticsRecord::Kind::Event);
    }
    // A long id outgrows the reused buffer without losing anything.
    std::vector<Parameter> many;
    // Grows to long:p0_0:p1_1 and so on up to p19_19, 124 characters in all. Building it beside
    // the parameters checks their order as well as the length.
    std::string expected = "long";
    for (int i = 0; i < 20; ++i) {
        many.emplace_back("p" + std::to_string(i), i);
        expected += ":p" + std::to_string(i) + "_" + std::to_string(i);
    }
    module->CustomEvent("long", 0, many);
    EXPECT_EQ(LastId(), expected);
}

TEST(AnalyticsModuleExtensionsTest, CombineWithCopiesAndAppends) {
    const std::vector<Parameter> input = {Parameter("a", 1)};
    // The result is a new list and the input must keep its single element, because callers may go
    // on using the list they passed.
    auto one = AnalyticsModuleExtensions::CombineWith(input, Parameter("b", 2));
    // An empty list is a valid start; the extra parameters then form the whole result, in argument
    // order.
    auto two = AnalyticsModuleExtensions::CombineWith({}, Parameter("c", 3), Parameter("d", 4));
    ASSERT_EQ(input.size(), 1u);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[1].name, "b");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].name, "c");
    EXPECT_EQ(two[1].name, "d");
}

// ---- remote values -------------------------------------------------------------------------------------

TEST_F(AnalyticsModuleTest, EmptyTableAnswersDefaults) {
    module->Initialize();
    // Initialising does not supply a table by itself, so the status stays Pending and each getter
    // below answers the default it was given.
    EXPECT_EQ(module->RemoteDataStatus(), AnalyticsModule::OnlineStatus::Pending);
    EXPECT_EQ(module->GetRemoteStringValue("IDLE_UPGRADES_COST_ORDER", "[100,200,400,600]"),
              "[100,200,400,600]");
    EXPECT_EQ(module->GetRemoteFloatValue("bonus_stick_speed", 1), 1);
    EXPECT_EQ(module->GetRemoteFloatValue("fail_v2_timer", 5), 5);
    EXPECT_TRUE(module->GetRemoteBoolValue("fail_v2_skip_interstitial", true));
    EXPECT_EQ(module->GetRemoteIntValue("shop_reward", 500), 500);
}

TEST_F(AnalyticsModuleTest, RemoteLookupRules) {
    using V = AnalyticsModule::RemoteValue;
    // One table serves all the lookups below. It holds the same kinds of value as text and as
    // typed numbers, so the conversion rules can be compared side by side, and a null entry that
    // exists but carries no value.
    ASSERT_TRUE(module->SetRemoteData({{"text2.5", V(std::string("2.5"))},
                                       {"text3.5", V(std::string("3.5"))},
                                       {"text-2.5", V(std::string("-2.5"))},
                                       {"textInt", V(std::string("  -42 "))},
                                       {"textExp", V(std::string("1.5e2"))},
                                       {"textComma", V(std::string("1,000"))},
                                       {"textHuge", V(std::string("99999999999"))},
                                       {"textNaN", V(std::string("NaN"))},
                                       {"textTRUE", V(std::string("TRUE"))},
                                       {"text1", V(std::string("1"))},
                                       {"textYes", V(std::string("yes"))},
                                       {"int7", V(int32_t{7})},
                                       {"int0", V(int32_t{0})},
                                       {"float2.5", V(2.5f)},
                                       {"floatNeg2.5", V(-2.5f)},
                                       {"float3.5", V(3.5f)},
                                       {"float0", V(0.0f)},
                                       {"boolTrue", V(true)},
                                       {"null", V()},
                                       {"Key", V(int32_t{1})}},
                                      AnalyticsModule::OnlineStatus::Success));
    EXPECT_EQ(module->RemoteDataStatus(), AnalyticsModule::OnlineStatus::Success);

    struct IntCase {
        const char* key;
        int32_t expected;
    };
    // Halves round to the even neighbour, in text as well as in floats: 2.5 gives 2, 3.5 gives 4
    // and -2.5 gives -2. Text may have spaces around it and an exponent, so 1.5e2 gives 150. A
    // thousands comma, NaN, a number beyond 32 bits or plain words give the default of -1. Keys
    // are case-sensitive, so key does not find Key.
    for (const IntCase& c : std::vector<IntCase>{{"text2.5", 2},
                                                 {"text3.5", 4},
                                                 {"text-2.5", -2},
                                                 {"textInt", -42},
                                                 {"textExp", 150},
                                                 {"textComma", -1},
                                                 {"textHuge", -1},
                                                 {"textNaN", -1},
                                                 {"int7", 7},
                                                 {"float2.5", 2},
                                                 {"float3.5", 4},
                                                 {"floatNeg2.5", -2},
                                                 {"null", -1},
                                                 {"missing", -1},
                                                 {"key", -1},
                                                 {"textYes", -1}})
        EXPECT_EQ(module->GetRemoteIntValue(c.key, -1), c.expected) << c.key;

    struct FloatCase {
        const char* key;
        float expected;
    };
    // Exact comparison is fine here, because 2.5, 7, 9 and 150 have exact float forms. The default
    // of 9 matches no stored value, so it shows clearly when a lookup fell back.
    for (const FloatCase& c : std::vector<FloatCase>{{"text2.5", 2.5f},
                                                     {"textExp", 150.0f},
                                                     {"textComma", 9.0f},
                                                     {"textNaN", 9.0f},
                                                     {"int7", 7.0f},
                                                     {"float2.5", 2.5f},
                                                     {"null", 9.0f}})
        EXPECT_EQ(module->GetRemoteFloatValue(c.key, 9.0f), c.expected) << c.key;

    struct BoolCase {
        const char* key;
        bool defaultValue;
        bool expected;
    };
    // Text is true for 1 or for true in capitals, and false for the other texts tried, even -42.
    // Numbers are true when they are not zero. The default is used for a null or missing entry,
    // and the cases pick defaults opposite to the result wherever the stored value should decide.
    for (const BoolCase& c :
         std::vector<BoolCase>{{"textTRUE", false, true},
                               {"text1", false, true},
                               {"textYes", true, false},  // text never answers the default
                               {"textInt", true, false},
                               {"int7", false, true},
                               {"int0", true, false},
                               {"float0", true, false},
                               {"float2.5", false, true},
                               {"boolTrue", false, true},
                               {"null", true, true},
                               {"missing", true, true}})
        EXPECT_EQ(module->GetRemoteBoolValue(c.key, c.defaultValue), c.expected) << c.key;

    // Typed numbers are turned into text on request, and only the null entry falls back to the
    // default.
    EXPECT_EQ(module->GetRemoteStringValue("int7", "d"), "7");
    EXPECT_EQ(module->GetRemoteStringValue("float2.5", "d"), "2.5");
    EXPECT_EQ(module->GetRemoteStringValue("textYes", "d"), "yes");
    EXPECT_EQ(module->GetRemoteStringValue("null", "d"), "d");
}

TEST(AnalyticsModuleParseTest, InvariantNumberText) {
    EXPECT_EQ(AnalyticsModule::ParseInvariantInt("+12"), 12);
    // The lowest 32-bit value has no positive counterpart, so a parser that reads the digits first
    // and negates afterwards would overflow here. The next line is one past the highest value and
    // must be refused.
    EXPECT_EQ(AnalyticsModule::ParseInvariantInt("-2147483648"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(AnalyticsModule::ParseInvariantInt("2147483648"), std::nullopt);
    // Spaces are allowed around a number but not inside it; reading just the leading 1 would hide
    // bad data.
    EXPECT_EQ(AnalyticsModule::ParseInvariantInt("1 2"), std::nullopt);
    EXPECT_EQ(AnalyticsModule::ParseInvariantInt("-"), std::nullopt);
    // Digits on one side of the point are enough, before it or after it. A point alone, further
    // down, has none and is refused.
    EXPECT_EQ(AnalyticsModule::ParseInvariantFloat(" .5 "), 0.5f);
    EXPECT_EQ(AnalyticsModule::ParseInvariantFloat("+5."), 5.0f);
    EXPECT_EQ(AnalyticsModule::ParseInvariantFloat("-1E-1"), -0.1f);
    // An exponent mark without digits spoils the whole text; it is not read as 1 with something
    // left over.
    EXPECT_EQ(AnalyticsModule::ParseInvariantFloat("1e"), std::nullopt);
    EXPECT_EQ(AnalyticsModule::ParseInvariantFloat("."), std::nullopt);
    // Too large for a float, so it is refused rather than turned into infinity.
    EXPECT_EQ(AnalyticsModule::ParseInvariantFloat("1e999"), std::nullopt);
    // The C library's strtof accepts both this and inf, so the parser has to be stricter than that
    // function.
    EXPECT_EQ(AnalyticsModule::ParseInvariantFloat("0x10"), std::nullopt);
    EXPECT_EQ(AnalyticsModule::ParseInvariantFloat("inf"), std::nullopt);
    // Ties go to the even neighbour: 0.5 down to 0 and 1.5 up to 2.
    EXPECT_EQ(AnalyticsModule::RoundToInt(0.5f), 0);
    EXPECT_EQ(AnalyticsModule::RoundToInt(1.5f), 2);
    // Above the 32-bit maximum of 2147483647. Converting such a float to an integer is undefined
    // in C++, so the range has to be checked first.
    EXPECT_EQ(AnalyticsModule::RoundToInt(3e9f), std::nullopt);
}

TEST_F(AnalyticsModuleTest, RemoteTableThatWouldStallAReaderIsRejected) {
    using V = AnalyticsModule::RemoteValue;
    // A good table comes first, so that each refused one below has values and a status to leave in
    // place.
    ASSERT_TRUE(module->SetRemoteData({{"fail_v2_timer", V(3.0f)}}, AnalyticsModule::OnlineStatus::Success));
    struct Case {
        AnalyticsModule::RemoteTable table;
        const char* message;
    };
    // The timer must be above 0 whether it arrives as a float, as text or as an integer, so the
    // check has to work on the converted value. The finite-number rule is wider and also holds for
    // a key as arbitrary as x.
    const std::vector<Case> cases = {
        {{{"fail_v2_timer", V(0.0f)}}, "Remote configuration: value of 'fail_v2_timer' must be above 0"},
        {{{"fail_v2_timer", V(std::string("-2"))}},
         "Remote configuration: value of 'fail_v2_timer' must be above 0"},
        {{{"fail_v2_timer", V(int32_t{0})}},
         "Remote configuration: value of 'fail_v2_timer' must be above 0"},
        {{{"bonus_stick_speed", V(std::numeric_limits<float>::infinity())}},
         "Remote configuration: value of 'bonus_stick_speed' is not a finite number"},
        {{{"x", V(std::numeric_limits<float>::quiet_NaN())}},
         "Remote configuration: value of 'x' is not a finite number"},
    };
    for (const Case& c : cases) {
        kest::LogCapture cap;
        // Passes Failure on purpose: a refused table must not bring its status along, so Success
        // has to remain.
        EXPECT_FALSE(module->SetRemoteData(c.table, AnalyticsModule::OnlineStatus::Failure));
        EXPECT_TRUE(
            cap.Contains(kest::LogLevel::Error, std::string(c.message) + "; keeping the previous values"))
            << c.message;
        // The stored 3 differs from both the refused values and the default of 5, so this answer
        // can only come from the table that was kept.
        EXPECT_EQ(module->GetRemoteFloatValue("fail_v2_timer", 5), 3.0f);
        EXPECT_EQ(module->RemoteDataStatus(), AnalyticsModule::OnlineStatus::Success);
    }
    // Unparsable text is harmless: the reader gets its default.
    EXPECT_TRUE(module->SetRemoteData({{"fail_v2_timer", V(std::string("soon"))}},
                                      AnalyticsModule::OnlineStatus::Success));
    // The new table was accepted and replaced the old one, so the result is the default of 5 and
    // not the earlier 3.
    EXPECT_EQ(module->GetRemoteFloatValue("fail_v2_timer", 5), 5.0f);
}

// ---- initialisation and the social layer ---------------------------------------------------------------

TEST_F(AnalyticsModuleTest, InitializeStartsSocialThenActivatesOnLaterRuns) {
    kest::LogCapture cap;
    module->Initialize();
    EXPECT_TRUE(module->Social().IsInitialized());
    // The count is already 1 when Initialize returns, so in this setup the completion callback has
    // run by then.
    EXPECT_EQ(module->Social().ActivationCount(), 1);  // from the init-complete callback
    EXPECT_TRUE(module->Analytics().IsInitialized());
    module->Initialize();  // already initialised: activates directly
    EXPECT_EQ(module->Social().ActivationCount(), 2);
    EXPECT_EQ(cap.Count(kest::LogLevel::Error), 0u);
}

TEST_F(AnalyticsModuleTest, FailedSocialInitialisationIsLoggedAndNotRetried) {
    // Has to be set before Initialize, which is where the social layer is started.
    module->Social().settings.failInitialization = true;
    kest::LogCapture cap;
    module->Initialize();
    // Logged as information rather than as an error, since the game carries on without the social
    // layer.
    EXPECT_TRUE(cap.Contains(kest::LogLevel::Info, "Failed to Initialize the Social SDK"));
    EXPECT_EQ(module->Social().ActivationCount(), 0);
    EXPECT_TRUE(module->Analytics().IsInitialized());
    // Events do not depend on the social layer; this one must be recorded although that layer
    // failed.
    module->CustomEvent("still_reported", 0);
    EXPECT_EQ(LastId(), "still_reported");
}

TEST_F(AnalyticsModuleTest, ThrowingSocialStartIsCaughtAndAnalyticsStillStarts) {
    module->Social().settings.throwOnInitialize = true;
    kest::LogCapture cap;
    // The exception has to be caught inside this call. If it escaped, the test would fail here and
    // the analytics would not be started.
    module->Initialize();
    EXPECT_TRUE(cap.Contains(kest::LogLevel::Error,
                             "Analytics: starting the Social SDK threw: social layer could not start"));
    EXPECT_TRUE(module->Analytics().IsInitialized());
}

TEST_F(AnalyticsModuleTest, SocialHideAndShowDriveTheTimeScale) {
    module->Initialize();
    module->Social().SetGameShown(false);
    // Hiding the game stops game time, and showing it again brings the scale back to 1.
    EXPECT_EQ(rt.time.timeScale, 0.0f);
    module->Social().SetGameShown(true);
    EXPECT_EQ(rt.time.timeScale, 1.0f);
    // A callback arriving after the module is gone touches nothing.
    rt.Destroy(module->GetSceneObject());
    // Finishes the destruction requested above, so that the module is really gone before the
    // callback is fired.
    rt.EndOfFrame();
    // The component no longer exists, so the fixture's pointer would dangle.
    module = nullptr;
    // The service is fetched through the engine because the module's own accessor is gone. With
    // the module alive this call would set the scale to 0; staying at 1 shows that nothing
    // reacted.
    kest::SocialService::For(rt).SetGameShown(false);
    EXPECT_EQ(rt.time.timeScale, 1.0f);
}

// ---- the analytics log ---------------------------------------------------------------------------------

std::vector<nlohmann::json> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    // A line that is not valid JSON, even an empty one, makes parse throw and fails the calling
    // test. A file that cannot be opened gives an empty list, which the callers' size checks
    // catch.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST_F(AnalyticsModuleTest, EveryEventIsOneJsonLineInTheDataFolder) {
    module->Initialize();
    // Steps the engine once before the events; no step follows, so the clock still holds the
    // moment of recording when it is compared below.
    rt.Step();
    module->CustomEvent("open_menu", 1, {Parameter("menu", "shop")});
    module->LevelFailedEvent(WithScore(WithCheckpoint(Progression(7), 4), 90));
    module->LevelStartedEvent(Progression("LEVEL_1_STARTED"));
    module->CustomEvent("bad\xff", 0);  // not UTF-8: kept, with the byte replaced

    // Read while the engine is still running, so each event must have reached the file by now and
    // not wait for a shutdown.
    const auto lines = ReadLines(rt.DataDir() / "analytics.jsonl");
    // Stops the test on a wrong count, since the checks below index into the list.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["kind"], "event");
    EXPECT_EQ(lines[0]["id"], "open_menu:menu_shop");
    // Plain events keep the status and score fields with a null value, so each line offers the
    // same fields to a reader.
    EXPECT_TRUE(lines[0]["status"].is_null());
    EXPECT_TRUE(lines[0]["score"].is_null());
    EXPECT_DOUBLE_EQ(lines[0]["time"].get<double>(), rt.time.unscaledTime);
    EXPECT_EQ(lines[1]["kind"], "progression");
    EXPECT_EQ(lines[1]["status"], "Fail");
    EXPECT_EQ(lines[1]["names"], nlohmann::json::array({"level_07", "checkpoint_04"}));
    // The id of a progression is its names joined by a colon, in the same order as the names
    // array.
    EXPECT_EQ(lines[1]["id"], "level_07:checkpoint_04");
    EXPECT_EQ(lines[1]["score"], 90);
    EXPECT_EQ(lines[2]["status"], "Start");
    EXPECT_EQ(lines[2]["names"], nlohmann::json::array({"LEVEL_1_STARTED"}));
    // These three bytes are the UTF-8 form of U+FFFD, the replacement character, standing where
    // the single invalid byte was.
    EXPECT_EQ(lines[3]["id"], "bad\xEF\xBF\xBD");
}

TEST(AnalyticsServiceTest, AppendsToAnExistingLogAndBoundsMemory) {
    kest::Engine rt;
    { std::ofstream(rt.DataDir() / "analytics.jsonl") << "{\"kind\":\"event\",\"id\":\"earlier\"}\n"; }
    // The stream above is a temporary that closes at the end of its statement, so the earlier line
    // is on disk before the service opens the log.
    kest::AnalyticsService service(rt.DataDir());
    service.Initialize();
    // Sends e0 to e1004, five more than the memory limit of 1000. Memory drops e0 to e4 and starts
    // at e5, while the file keeps all 1005 events and the earlier line, which makes the limit plus
    // 6.
    for (size_t i = 0; i < kest::AnalyticsService::kMemoryLimit + 5; ++i)
        service.RecordEvent("e" + std::to_string(i));
    EXPECT_EQ(service.Recent().size(), kest::AnalyticsService::kMemoryLimit);
    EXPECT_EQ(service.Recent().front().id, "e5");
    const auto lines = ReadLines(service.FilePath());
    ASSERT_EQ(lines.size(), kest::AnalyticsService::kMemoryLimit + 6);
    EXPECT_EQ(lines.front()["id"], "earlier");
    EXPECT_EQ(lines.back()["id"], "e1004");

    // The kept records are a ring: across a second wrap, with ids longer than a slot's room and
    // progressions in slots that held events, they stay the newest, oldest first.
    kest::AnalyticsService ring(rt.DataDir());
    // Longer than the id capacity even before the number is added, so a record must cope with an
    // id that does not fit its reserved room.
    const std::string longId(kest::AnalyticsService::kIdCapacity + 10, 'x');
    // Every seventh id is long. 1000 is not a multiple of 7, so records a full turn apart differ
    // in length and a leftover from the older one would show.
    auto idOf = [&](size_t n) { return (n % 7 == 0 ? longId : "e") + std::to_string(n); };
    // Records numbers 0 to 2002, and the two progressions below bring the total to 2005. The
    // newest 1000 are kept, so the oldest one left is 1005 and number 2002 sits third from the
    // end.
    for (size_t i = 0; i < 2 * kest::AnalyticsService::kMemoryLimit + 3; ++i) ring.RecordEvent(idOf(i));
    ring.RecordProgression(kest::ProgressionStatus::Start, "level_01", "cp");
    ring.RecordProgression(kest::ProgressionStatus::Fail, "level_02");
    const auto& recent = ring.Recent();
    ASSERT_EQ(recent.size(), kest::AnalyticsService::kMemoryLimit);
    EXPECT_EQ(recent.front().id, idOf(1005));
    EXPECT_EQ(recent[recent.size() - 3].id, idOf(2002));
    EXPECT_EQ(recent[recent.size() - 2].id, "level_01:cp");
    EXPECT_EQ(recent[recent.size() - 2].names, (std::vector<std::string>{"level_01", "cp"}));
    EXPECT_EQ(recent.back().id, "level_02");
    // Must hold one name only; a checkpoint left over from an earlier record would appear as a
    // second.
    EXPECT_EQ(recent.back().names, std::vector<std::string>{"level_02"});
    EXPECT_FALSE(recent.back().score.has_value());
    size_t walked = 0;
    for (const AnalyticsRecord& r : recent) {
        // The walk starts at 1005, so index 997 is number 2002. The last two indexes hold the
        // progressions, which have no such number and were checked above.
        const size_t n = kest::AnalyticsService::kMemoryLimit + 5 + walked;  // the number in record `walked`
        if (n <= 2002) {
            EXPECT_EQ(r.id, idOf(n));
        }
        ++walked;
    }
    // Walking with iterators has to visit exactly as many records as size() reports, even though
    // the storage has wrapped.
    EXPECT_EQ(walked, recent.size());
}

TEST(AnalyticsServiceTest, UnopenableLogIsLoggedOnceAndEventsStayInMemory) {
    kest::Engine rt;
    kest::LogCapture cap;
    // Neither folder exists and the service does not create them, so the log cannot be opened.
    kest::AnalyticsService service(rt.DataDir() / "missing" / "folder");
    service.Initialize();
    service.RecordEvent("a");
    service.RecordEvent("b");
    // Covers the start and both events: the failure is reported once, not again for each event
    // that cannot be written.
    EXPECT_EQ(cap.Count(kest::LogLevel::Error), 1u);
    EXPECT_TRUE(cap.ContainsFragment(kest::LogLevel::Error, "events are kept in memory only"));
    EXPECT_EQ(service.Recent().size(), 2u);
}

TEST(AnalyticsServiceTest, UndefinedProgressionStatusIsRefused) {
    kest::Engine rt;
    kest::LogCapture cap;
    auto& service = kest::AnalyticsService::For(rt);
    service.RecordProgression(kest::ProgressionStatus::Undefined, "level_01");
    // The refused progression must not be kept in memory either, so the error message is its only
    // trace.
    EXPECT_TRUE(service.Recent().empty());
    EXPECT_TRUE(
        cap.Contains(kest::LogLevel::Error, "Analytics: progression 'level_01' has no status; not recorded"));
}

}  // namespace
