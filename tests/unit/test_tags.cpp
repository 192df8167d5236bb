// Type tags of the script classes and the type table that relates them.
#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>

#include "playercam.h"
#include "playercontroller.h"

namespace std {
// libstdc++'s byte hash, which typeid(...).hash_code() is built on.
size_t _Hash_bytes(const void *ptr, size_t len, size_t seed);
}  // namespace std

namespace {

// The same name hashed with another seed gives a different tag; the comparison with hash_code()
// below ties this value to the library's own.
constexpr size_t kTypeHashSeed = 3339675911u;

struct TagCase {
    const char *type_name;
    size_t type_tag;
    const std::type_info &type;
};

TEST(TypeTags, AreTheByteHashOfTheTypeName) {
    const TagCase cases[] = {
        {"N5godot9PlayerCamE", godot::PlayerCam::___get_type_tag(), typeid(godot::PlayerCam)},
        {"N5godot16PlayerControllerE", godot::PlayerController::___get_type_tag(), typeid(godot::PlayerController)},
    };
    for (const TagCase &c : cases) {
        // The mangled name carries the length of each part, 5 for godot and 9 for PlayerCam, so
        // renaming a class or its namespace changes the tag.
        EXPECT_STREQ(c.type.name(), c.type_name);
        EXPECT_EQ(c.type_tag, std::_Hash_bytes(c.type_name, std::strlen(c.type_name), kTypeHashSeed)) << c.type_name;
        EXPECT_EQ(c.type_tag, c.type.hash_code()) << c.type_name;
    }
    // Type checks compare tags alone, so two classes sharing one would be taken for each other.
    EXPECT_NE(godot::PlayerCam::___get_type_tag(), godot::PlayerController::___get_type_tag());
}

TEST(TypeTags, ScriptNamesAndBaseNames) {
    EXPECT_STREQ(godot::PlayerCam::___get_class_name(), "PlayerCam");
    EXPECT_STREQ(godot::PlayerCam::___get_base_class_name(), "ClippedCamera");
    EXPECT_STREQ(godot::PlayerController::___get_class_name(), "PlayerController");
    EXPECT_STREQ(godot::PlayerController::___get_base_class_name(), "RigidBody");
}

TEST(TagDB, FollowsTheChainOfBases) {
    // script class -> engine base -> its base, as start-up and registration record them
    const size_t script = 0x1001, rigid_body = 0x2001, spatial = 0x2002, object = 0x2003, camera = 0x3001;
    // Each call records one link from a type to its direct base. Nothing is registered above
    // object, so the chain ends there.
    godot::_TagDB::register_type(rigid_body, spatial);
    godot::_TagDB::register_type(spatial, object);
    godot::_TagDB::register_type(script, rigid_body);
    godot::_TagDB::register_type(camera, spatial);

    struct {
        size_t ask, have;
        bool compatible;
    } cases[] = {
        {script, script, true},     {rigid_body, script, true}, {object, script, true},
        {camera, script, false},    {script, rigid_body, false}, {script, 0, false},
        {script, 0x9999, false},
    };
    for (const auto &c : cases) {
        // The walk starts at have and goes upward: asking for object from script passes 0x1001,
        // 0x2001, 0x2002 and reaches 0x2003. A base does not count as its derived class, and
        // camera fails because it shares only the spatial ancestor with script. Tags 0 and 0x9999
        // have no entry and match nothing.
        EXPECT_EQ(godot::_TagDB::is_type_compatible(c.ask, c.have), c.compatible)
            << "ask " << std::hex << c.ask << " have " << c.have;
    }
}

}  // namespace
