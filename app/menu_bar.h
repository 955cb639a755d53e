#pragma once
#include <string>
#include <vector>

#include "app/shell.h"

// Runs the menu bars from the given entry until Quit is confirmed.
void runMenuLoop(ProgramState& state, MenuReturn entry);

// A key the bars take, named as a user presses it, and what it does.
struct MenuKey {
    std::string name;
    std::string action;
    bool needsDesign;
};

// Every key the bars take: the arrows and Return, each item's hot key and the keys outside the bar.
std::vector<MenuKey> menuKeys();

// The item whose place on the bar holds the cell (row and column from 1),
// the space after it included (the row's start is Load's), or 0; a cell of the row next to the bar's counts.
int menuItemAt(MenuBar bar, int row, int column);

// The keys that highlight the item and run it as the arrows and Return do,
// from the highlighted item; none when the item cannot be chosen.
std::vector<Key> keysChoosing(const ProgramState& state, int item);
