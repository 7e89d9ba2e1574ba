// Entry point; the SDL backend and the game's start-up take over here.
int main()
{
    return 0;
}
