/*
 * Holds the sentences and the short path that tell users where the voices home is, one set
 * compiled per system; the three strings of a set name the same folder, so they change together.
 */
#include "VoicesHomeTexts.h"

#ifdef _WIN32
const char* const VoicesHomeSlovenian =
    "Če Tallomir zaženete iz menija Start, je njegova delovna mapa mapa glasov Tallomir v vaši mapi Dokumenti (Documents\\Tallomir).";
const char* const VoicesHomeEnglish =
    "Started from the Start menu, Tallomir works in its voices folder, Tallomir in your Documents folder (Documents\\Tallomir).";
const char* const VoicesHomeInUsage = "Documents\\Tallomir";
#else
// ~/.local/share is what the variable stands for while it is unset.
const char* const VoicesHomeSlovenian =
    "Če Tallomir zaženete iz menija namizja, je njegova delovna mapa mapa glasov ~/.local/share/tallomir (natančneje $XDG_DATA_HOME/tallomir).";
const char* const VoicesHomeEnglish =
    "Started from the desktop's menu, Tallomir works in its voices folder, ~/.local/share/tallomir (more exactly $XDG_DATA_HOME/tallomir).";
const char* const VoicesHomeInUsage = "~/.local/share/tallomir";
#endif
