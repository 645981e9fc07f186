/*
 * Builds JSON documents for a locomotive, a wagon and a plain object, turns them into templates
 * held by a runtime's asset database, and gathers template pointers into a train profile. The
 * steps go in that order, because a profile points at templates that must already exist. Two small
 * readers then list the children of a composed root and their names, so that a test can compare
 * them in order.
 */
#pragma once
// Vehicle templates for the composition and traffic tests, written as content writes them (JSON
// documents built into templates by the asset database), and train profiles over them.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/content/asset_database.h"
#include "engine/core/game_object.h"
#include "engine/runtime/runtime.h"
#include "game/progress/TrainProfile.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/rail/SplineBasedWagon.h"

namespace composition_test {

using nlohmann::json;

// The id has to match the "#front" or "#back" reference in the vehicle document that holds this
// coupler. The body is kinematic, so forces do not pull it away from its vehicle.
inline json Coupler(const std::string& id, float z) {
    return {{"id", id},
            {"name", id},
            {"position", {0, 0.8, z}},
            {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}}})}};
}

// A locomotive of 2 x halfLength metres coupler to coupler. `behaviour` is the component type on
// its root: "SplineBasedLocomotive", "AiSplinebasedLocomotive", or something that is no locomotive.
inline json LocomotiveDocument(const std::string& name, const std::string& behaviour = "SplineBasedLocomotive",
                               float halfLength = 9.0f) {
    json component = {{"type", behaviour}};
    // Matches both locomotive behaviours by the shared end of their names. A type such as
    // MeshRenderer gets none of these fields, yet the document keeps its two coupler children.
    if (behaviour.find("ocomotive") != std::string::npos) {
        component["_enginesOn"] = true;
        component["_frontJoint"] = {{"ref", "#front"}, {"component", "Rigidbody"}};
        component["_backJoint"] = {{"ref", "#back"}, {"component", "Rigidbody"}};
    }
    return {{"root",
             {{"id", "loco"},
              {"name", name},
              {"tag", "Train"},
              {"components", json::array({component})},
              {"children", json::array({Coupler("front", halfLength), Coupler("back", -halfLength)})}}}};
}

// With the default lengths, coupled centres lie 9 + 11 = 20 m apart from locomotive to first
// wagon, and 11 + 11 = 22 m from wagon to wagon.
inline json WagonDocument(const std::string& name, float halfLength = 11.0f) {
    json component = {{"type", "SplineBasedWagon"},
                      {"_frontJoint", {{"ref", "#front"}, {"component", "Rigidbody"}}},
                      {"_backJoint", {{"ref", "#back"}, {"component", "Rigidbody"}}}};
    return {{"root",
             {{"id", "wagon"},
              {"name", name},
              {"tag", "Coach"},
              {"components", json::array({component})},
              {"children", json::array({Coupler("front", halfLength), Coupler("back", -halfLength)})}}}};
}

// Scenery that happens to sit in a wagon list: no railway-vehicle behaviour.
inline json PlainDocument(const std::string& name) {
    return {{"root",
             {{"id", "plain"},
              {"name", name},
              {"components", json::array({{{"type", "MeshRenderer"}, {"primitive", "Box"}}})}}}};
}

inline engine::GameObject* MakeTemplate(engine::Runtime& runtime, const std::string& path, const json& document) {
    engine::LoadResult result;
    // An ASSERT cannot be used in a function that returns a value, so after a failed load the test
    // is marked failed but runs on with whatever root came back.
    engine::GameObject* root = runtime.assets().AddTemplate(path, document, result);
    EXPECT_TRUE(result.ok()) << path << ": " << result.error;
    return root;
}

inline std::unique_ptr<TrainProfile> MakeProfile(const std::string& name, engine::GameObject* locomotive,
                                                 const std::vector<engine::GameObject*>& wagons) {
    auto profile = std::make_unique<TrainProfile>();
    profile->name = name;
    profile->locomotiveTemplate = locomotive;
    // A null wagon is kept as an entry, so the later ones keep their index and a test can leave a
    // gap on purpose.
    for (engine::GameObject* wagon : wagons) profile->wagonsTemplates.emplace_back(wagon);
    return profile;
}

// Direct children only, in sibling order. The pointers are borrowed and hold only while the root
// keeps those children.
inline std::vector<engine::GameObject*> Children(const engine::GameObject* root) {
    std::vector<engine::GameObject*> children;
    for (const auto& child : root->children()) children.push_back(child.get());
    return children;
}

inline std::vector<std::string> NamesOf(const std::vector<engine::GameObject*>& objects) {
    std::vector<std::string> names;
    // A null entry shows up as a readable name in a failed comparison instead of being
    // dereferenced.
    for (const engine::GameObject* object : objects) names.push_back(object ? object->name : "<null>");
    return names;
}

}  // namespace composition_test
