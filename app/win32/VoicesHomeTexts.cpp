/*
 * Says where the voices folder lies on Windows, as a Slovenian sentence, an English one and the
 * bare path; all three spell out Documents\Tallomir, so they must change together.
 */
#include "VoicesHomeTexts.h"

const char* const VoicesHomeSlovenian =
    "Če Tallomir zaženete iz menija Start, je njegova delovna mapa mapa glasov Tallomir v vaši mapi Dokumenti (Documents\\Tallomir).";
const char* const VoicesHomeEnglish =
    "Started from the Start menu, Tallomir works in its voices folder, Tallomir in your Documents folder (Documents\\Tallomir).";
const char* const VoicesHomeInUsage = "Documents\\Tallomir";
