#pragma once
// The records through which the information and converter screens show a live object.

#include <engine/record.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>

class SkeletonObject;

// Width x height in the content units of the screens.
struct ContentSize {
    double width = 0;
    double height = 0;

    bool operator==(const ContentSize&) const = default;
};

struct DescriptionView {
    std::optional<std::string> description;
    // Objects shown as images give an avatar; units shown as skeletons give a skeleton object.
    std::optional<std::string> avatarPath;
    std::optional<ContentSize> avatarSize;
    // offset {y}
    std::optional<double> offsetY;
    std::shared_ptr<SkeletonObject> spineObject;
    // {name, loop}
    std::optional<engine::Record> spineAnimation;
    std::optional<double> spineScale;
};

struct InfoViewParams {
    std::optional<std::string> trashButtonTitle;
    std::optional<std::string> enterButtonTitle;
    std::optional<bool> showUpdateButton;
    std::optional<bool> showRepairButton;
    std::optional<bool> customSelectOptionView;
    // Option name -> its description text.
    std::map<std::string, std::string> customDescriptionViewParams;
    std::optional<DescriptionView> descriptionView;
};

struct ConverterViewParams {
    std::optional<std::string> avatarPath;
    std::optional<ContentSize> avatarSize;
    std::optional<ContentSize> avatarConvertSize;
    std::optional<ContentSize> avatarOffset;
    std::optional<bool> showCheckOptions;
    std::shared_ptr<SkeletonObject> spineObject;
    std::optional<double> spineScale;
};
