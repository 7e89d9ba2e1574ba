#pragma once
// Progress displays: the digital time panel of timed work, the progress bar panel with its optional time panel
// and plus and minus buttons, and the framed information window of the tile-flip game.

#include "Utils/gameui/Windows.hpp"

#include <engine/transition.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gameui {

// The digits a panel shows for t seconds: HHMMSS from an hour on (hours at least two digits), else MMSS.
// Negative times read as 0 and longer times than 99:59:59 as that.
std::string timeDigits(double seconds);

struct TimePanelParams {
    engine::Group* group = nullptr;
    float x = 0, y = 0;
    std::optional<double> totalTime{};
    // rebuild in the other layout when a time across 3600 s is set
    bool changebleItems = false;
};

class TimePanel : public engine::Group {
public:
    std::shared_ptr<engine::ImageRect> tbg{};
    std::vector<ui::TextObjectPtr> tms{};
    bool changebleItems = false;

    void setTime(double seconds);
    bool showsHours() const { return tms.size() == 6; }
    // What the digits show, one character each ("" for an empty digit).
    std::vector<std::string> shownDigits() const;

private:
    friend std::shared_ptr<TimePanel> createTimePanel(const TimePanelParams& params);
    void build(bool hours);
};
using TimePanelPtr = std::shared_ptr<TimePanel>;

TimePanelPtr createTimePanel(const TimePanelParams& params);

struct ProgressCaption {
    std::string text{};
    std::optional<PaletteColor> color{};
    std::optional<std::string> font{};
    std::optional<float> size{};
    float offsetY = 0;
};

struct ProgressPanelParams {
    float x = 0, y = 0;
    float width = 0, height = 0;
    engine::Group* group = nullptr;
    bool hideBackground = false;
    bool showLeftSide = false, showRightSide = false;
    float progressLineHeight = 60;
    float progressLineOffsetY = 0;
    std::optional<ProgressCaption> caption{};
    bool hideProgressText = false;
    std::optional<double> totalTime{};
    bool changebleItems = false;
    // given: the "+" (true) and "-" (false) buttons
    std::function<void(bool plus)> plusMinusPressed{};
};

struct ProgressUpdate {
    double p = 0;
    double animatedTime = 1000;
    std::optional<double> t{};
};

class ProgressPanel : public engine::Group {
public:
    engine::GroupPtr percentGroup{};
    TimePanelPtr timeGroup{};
    std::shared_ptr<engine::RoundedRect> percentProgressLine{};
    // may be removed by the caller; updates then skip it
    ui::TextObjectPtr percentProgressText{};
    ui::TextObjectPtr caption{};
    std::map<std::string, ui::ButtonPtr> plusMinusButtons{};
    float totalWidth = 0;

    void updateProgress(const ProgressUpdate& update);
    void updateCaption(const std::string& text);

private:
    engine::Transition filling_{};
};
using ProgressPanelPtr = std::shared_ptr<ProgressPanel>;

ProgressPanelPtr createProgressPanel(const ProgressPanelParams& params);

struct InfoWindowParams {
    float width = 500, height = 300;
    float x = 0, y = 0;
    engine::Group* group = nullptr;
    std::optional<WindowCaption> caption{};
    bool close = true;
    std::function<void()> onclose{};
};

class InfoWindow : public Window {
public:
    // Fades in from opacity 0 (in-quad, time or 300 ms) whatever `animate` says.
    void show(const ShowOptions& options = {}) override;
};

// Created invisible; swallows every touch on it.
std::shared_ptr<InfoWindow> createInfoViewWindow(const InfoWindowParams& params);

} // namespace gameui
