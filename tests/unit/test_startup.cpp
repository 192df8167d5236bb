// Start-up against engines that lack a required API table: the library must
// report through the engine's loading-error hook and register nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Godot.hpp"

namespace {

// The hook is a plain function pointer and can carry no state, so its messages land in this shared
// list. A test must clear it before start-up, or reports of an earlier test would be counted.
std::vector<std::string> reported;

void record_loading_error(const godot_object *, const char *what) { reported.push_back(what); }

// The tables point at one another inside the object, so a copy would still point into the
// original. As built, each `next` is null and `num_extensions` is 0: a bare core 1.0 until the
// offer methods link more.
struct FakeEngine {
    gdn_core_api core{};
    gdn_core_api_1_1 core_1_1{};
    gdn_core_api_1_2 core_1_2{};
    gdn_nativescript_api nativescript{};
    gdn_nativescript_api_1_1 nativescript_1_1{};
    const gdn_api_header *extensions[1] = {nullptr};
    godot_gdnative_init_options options{};

    FakeEngine() {
        core.header = {GDN_API_CORE, {1, 0}, nullptr};
        core_1_1.header = {GDN_API_CORE, {1, 1}, nullptr};
        core_1_2.header = {GDN_API_CORE, {1, 2}, nullptr};
        nativescript.header = {GDN_API_NATIVESCRIPT, {1, 0}, nullptr};
        nativescript_1_1.header = {GDN_API_NATIVESCRIPT, {1, 1}, nullptr};
        core.extensions = extensions;
        options.api_struct = &core;
        options.report_loading_error = &record_loading_error;
    }
    // An engine with core 1.2 has 1.1 too: the tables form one chain.
    void offer_core_1_2() {
        core.header.next = &core_1_1.header;
        core_1_1.header.next = &core_1_2.header;
    }
    void offer_nativescript(bool with_1_1) {
        extensions[0] = &nativescript.header;
        core.num_extensions = 1;
        // Without the link the chain ends at version 1.0, though the extension itself is listed.
        if (with_1_1) {
            nativescript.header.next = &nativescript_1_1.header;
        }
    }
};

struct Case {
    const char *name;
    bool core_1_2;
    bool nativescript;
    bool nativescript_1_1;
    const char *report;
};

class StartupWithout : public ::testing::TestWithParam<Case> {};

TEST_P(StartupWithout, ReportsAndRegistersNothing) {
    const Case &c = GetParam();
    FakeEngine engine;
    if (c.core_1_2) {
        engine.offer_core_1_2();
    }
    if (c.nativescript) {
        engine.offer_nativescript(c.nativescript_1_1);
    }
    reported.clear();

    godot::Godot::gdnative_init(&engine.options);
    // Runs even after a refusal: the single report expected below covers both calls. The handle is
    // merely non-null and points at no object.
    godot::Godot::nativescript_init(reinterpret_cast<void *>(0x1));

    // Must be an ASSERT, since `reported[0]` below does not exist in an empty list.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find(c.report), std::string::npos) << reported[0];
    EXPECT_FALSE(godot::internal::registration_open());
    EXPECT_EQ(godot::internal::api.core, nullptr) << "no table is kept from a refused engine";
}

// The first row offers full NativeScript, so that only the core chain falls short. In the second,
// the last flag is never read.
INSTANTIATE_TEST_SUITE_P(
    MissingTables, StartupWithout,
    ::testing::Values(Case{"no_core_1_2", false, true, true, "core API 1.2"},
                      Case{"no_nativescript", true, false, false, "NativeScript API 1.1"},
                      Case{"nativescript_1_0_only", true, true, false, "NativeScript API 1.1"}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(Startup, NoCoreTableIsReported) {
    FakeEngine engine;
    engine.options.api_struct = nullptr;
    reported.clear();
    godot::Godot::gdnative_init(&engine.options);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("no GDNative core API"), std::string::npos);
}

// Has no expectation: returning without a crash is the pass.
TEST(Startup, NullOptionsAreIgnored) { godot::Godot::gdnative_init(nullptr); }

}  // namespace
