#include "Native.h"
#include "Win32.h"

void native::ShowBox(PromptKind kind, const std::string& text, bool)
{
    // A message box shows its text literally, and the line feeds break lines.
    const UINT icon = kind == PromptKind::Exclamation ? MB_ICONEXCLAMATION : MB_ICONINFORMATION;
    MessageBoxW(GetActiveWindow(), Wide(text).c_str(), ProgramName().c_str(), MB_OK | icon);
}
