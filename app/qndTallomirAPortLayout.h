#pragma once
// The main window's controls, declared once and placed in layout units.

#include "Controls.h"

// The layout's own size, in layout units: the window's initial and minimum size.
inline constexpr int kLayoutWidth = 560;
inline constexpr int kLayoutHeight = 332;

template <class Base>
class WithqndTallomirAPortLayout : public Base {
public:
    Button run;
    EditMinMax<int, ConvertInt> maxRandSec;
    StaticText dv___2;
    EditMinMax<int, ConvertInt> minRandSec;
    StaticText dv___4;
    StaticText dv___5;
    StaticText dv___6;
    LineEdit text;
    DropList playon;
    DropList curTemplate;
    Button about;
    Switch aboutR;
    Switch aboutL;
};

// Gives every control its label, settings and place and adds it to the
// window, in declaration order: later controls lie over earlier ones.
template <class Window>
void InitLayout(Window& w)
{
    w.LayoutId("qndTallomirAPortLayout");
    w.run.SetLabel(t_("run"));
    w.run.LeftPosZ(8, 72).TopPosZ(4, 20).LayoutId("run");
    w.Add(w.run);
    w.maxRandSec.Min(1).Max(30).NotNull(false);
    w.maxRandSec.NoWantFocus().LeftPosZ(388, 60).TopPosZ(4, 19).LayoutId("maxRandSec");
    w.Add(w.maxRandSec);
    w.dv___2.SetText(t_("MaxRandomTimeSec"));
    w.dv___2.LeftPosZ(276, 108).TopPosZ(4, 19).LayoutId("dv___2");
    w.Add(w.dv___2);
    w.minRandSec.Min(1).Max(100).NotNull(false);
    w.minRandSec.NoWantFocus().LeftPosZ(208, 60).TopPosZ(4, 19).LayoutId("minRandSec");
    w.Add(w.minRandSec);
    w.dv___4.SetText(t_("MinRandomTimeSec"));
    w.dv___4.LeftPosZ(96, 108).TopPosZ(4, 19).LayoutId("dv___4");
    w.Add(w.dv___4);
    w.dv___5.SetText(t_("PlayOn->"));
    w.dv___5.LeftPosZ(18, 50).TopPosZ(50, 16).LayoutId("dv___5");
    w.Add(w.dv___5);
    w.dv___6.SetText(t_("Template"));
    w.dv___6.LeftPosZ(20, 48).TopPosZ(28, 16).LayoutId("dv___6");
    w.Add(w.dv___6);
    w.text.SetEditable(false).NoWantFocus().HSizePosZ(16, 16).VSizePosZ(72, 12).LayoutId("text");
    w.Add(w.text);
    w.playon.NoWantFocus().LeftPosZ(68, 380).TopPosZ(48, 19).LayoutId("playon");
    w.Add(w.playon);
    w.curTemplate.NoWantFocus().LeftPosZ(76, 372).TopPosZ(28, 19).LayoutId("curTemplate");
    w.Add(w.curTemplate);
    w.about.SetLabel(t_("about"));
    w.about.LeftPosZ(492, 64).TopPosZ(4, 20).LayoutId("about");
    w.Add(w.about);
    w.aboutR.Add(0, t_("y"));
    w.aboutR.HSizePosZ(541, 7).TopPosZ(8, 9).LayoutId("aboutR");
    w.Add(w.aboutR);
    w.aboutL.Add(0, t_("x"));
    w.aboutL.HSizePosZ(495, 53).TopPosZ(8, 9).LayoutId("aboutL");
    w.Add(w.aboutL);
}
