#pragma once
// The document: the player's Main built on the root container. It adds itself to the container, runs
// Main's construction on itself and then tells itself it is on the stage ("addedToStage").
#include "player/Main.h"

namespace player {

class DocumentClass : public Main {
public:
    explicit DocumentClass(rt::Ref<kite::display::DisplayObjectContainer> container);
    void constructed_() override;

    static void registerClass();

private:
    rt::Ref<kite::display::DisplayObjectContainer> container_;  // dropped once added
};

}  // namespace player
