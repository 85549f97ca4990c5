/*
 * Defines constant texts naming the voices folder, in two languages and as a bare path.
 */
#include "VoicesHomeTexts.h"

const char* const VoicesHomeSlovenian =
    "Če Tallomir zaženete iz menija namizja, je njegova delovna mapa mapa glasov ~/.local/share/tallomir (natančneje $XDG_DATA_HOME/tallomir).";
const char* const VoicesHomeEnglish =
    "Started from the desktop's menu, Tallomir works in its voices folder, ~/.local/share/tallomir (more exactly $XDG_DATA_HOME/tallomir).";
// Both sentences above repeat this path, so change all three together.
const char* const VoicesHomeInUsage = "~/.local/share/tallomir";
