#pragma once

class QWidget;

namespace vesk {

// Gives the window's fields the Tab order in which its layouts show them:
// row by row and, in a row, from left to right, with nested layouts, group
// boxes and tab pages in their places (a tab widget's tab bar before its
// pages); fields no layout places follow their parent's. Fields made later
// (a page filled on its first showing) need it again.
void SetTabOrderByLayout(QWidget& window);

}  // namespace vesk
