#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

// Types registered by hand inside the tests, so that a clash happens where the test can watch it
// (a clash between two registering headers ends the test program before any test runs).
namespace signalling {
class Beacon final : public engine::Behaviour {
public:
    int aspect = 0;
};
}  // namespace signalling

namespace lighting {
class Beacon final : public engine::Behaviour {
public:
    float brightness = 1.0f;
};
}  // namespace lighting

class CabBeacon final : public engine::Behaviour {};

template <>
inline void engine::Reflect<signalling::Beacon>::Describe(engine::TypeBuilder<signalling::Beacon>& builder) {
    using Self = signalling::Beacon;
    builder.Add({FIELD(aspect)});
}
template <>
inline void engine::Reflect<lighting::Beacon>::Describe(engine::TypeBuilder<lighting::Beacon>& builder) {
    using Self = lighting::Beacon;
    builder.Add({FIELD(brightness)});
}
template <>
inline void engine::Reflect<CabBeacon>::Describe(engine::TypeBuilder<CabBeacon>&) {}

namespace {

constexpr auto kComponent = engine::TypeInfo::Kind::Component;

TEST(TypeRegistry, TheSameTypeRegisteredAgainFromAnotherFileIsANoOp) {
    engine::RegisterType<signalling::Beacon>("signalling::Beacon", kComponent, "game/signals/Beacon.h");
    engine::RegisterType<signalling::Beacon>("signalling::Beacon", kComponent, "game/cab/Panel.cpp");

    const engine::TypeInfo* info = engine::TypeRegistry::Find("Beacon");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->type, typeid(signalling::Beacon));
    EXPECT_EQ(info->registeredIn, "game/signals/Beacon.h");
    EXPECT_EQ(info->fields.size(), 1u);
    EXPECT_EQ(engine::TypeRegistry::FindByType(typeid(signalling::Beacon)), info);
}

TEST(TypeRegistryDeathTest, TwoTypesUnderOneNameStopTheProgramNamingBoth) {
    EXPECT_EXIT(
        {
            engine::RegisterType<signalling::Beacon>("signalling::Beacon", kComponent, "game/signals/Beacon.h");
            engine::RegisterType<lighting::Beacon>("lighting::Beacon", kComponent, "game/cab/Beacon.h");
        },
        testing::ExitedWithCode(EXIT_FAILURE),
        "two types are registered as \"Beacon\": signalling::Beacon \\(game/signals/Beacon.h\\) and lighting::Beacon "
        "\\(game/cab/Beacon.h\\)");
}

TEST(TypeRegistry, AnElaboratedSpellingRegistersTheBareName) {
    // A class whose name is also a C function's is spelled `class name` in its registration.
    engine::RegisterType<CabBeacon>("class CabBeacon", kComponent, "game/cab/CabBeacon.h");
    const engine::TypeInfo* info = engine::TypeRegistry::Find("CabBeacon");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->type, typeid(CabBeacon));
    EXPECT_EQ(engine::TypeRegistry::Find("class CabBeacon"), nullptr);
}

}  // namespace
