#pragma once
// Whether the scripted tutorial of a new game runs (the game model, through its tutorial manager). The home
// planet lays out the tutorial's fixed cells while it does.

class TutorialPort {
public:
    virtual ~TutorialPort() = default;
    virtual bool tutorialActive() const = 0;
};
