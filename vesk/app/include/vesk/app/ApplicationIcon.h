#pragma once

class QIcon;

namespace vesk {

// The program's icon, for its title bars and its About box: a survey
// target, a round plate of four quadrants, dark and light in turn, with a
// red cross on its centre. Drawn at the sizes window systems ask for.
QIcon ApplicationIcon();

}  // namespace vesk
