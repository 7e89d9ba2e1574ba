// Entry point of the game.
#include "app/Startup.hpp"

int main(int argc, char** argv)
{
    return runApplication(argc, argv);
}
