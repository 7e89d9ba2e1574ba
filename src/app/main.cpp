// Entry point of the game.
#include "app/Startup.hpp"

#include <engine/sanitizer_defaults.hpp>

int main(int argc, char** argv)
{
    return runApplication(argc, argv);
}
