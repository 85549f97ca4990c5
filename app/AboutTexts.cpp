/*
 * Builds the two About essays, one Slovenian and one English, while the program's globals are
 * initialised, and hands them out as plain C strings. Each essay is joined from a fixed first
 * half, the passage on the voices home from VoicesHomeTexts.h and a fixed second half. The joined
 * strings stay private to this file; the two exported pointers look into their buffers, so the
 * strings have to be defined before the pointers. The waits, limits and day counts in the essays
 * are plain prose, so a change of such a value in the program has to be written here too, in both
 * languages.
 */
#include "AboutTexts.h"
#include "VoicesHomeTexts.h"

#include <string>

// Both texts start with the byte 1 so that the message box shows them
// literally, line by line.

namespace {

// Where the voices home is, as each system's users know it (the platform
// part: posix/ or win32/) stands between an essay's two halves.
const std::string slovenian = std::string("\1" R"(O programu(about software):
(click on left about small button for english!)

Tallomir je majhen program, ki ob naključnih trenutkih predvaja kratke glasovne posnetke, naključno izbrane iz mape. Zamišljen je kot tih spremljevalec za dolge ure dela, učenja ali počitka: program lahko teče ves dan ali vso noč, med čakanjem ne porablja procesorja, vi pa občasno zaslišite glas, ki ste ga sami posneli ali izbrali.
Posnetki so datoteke WAV. Hranite jih v podmapah delovne mape programa, torej mape, iz katere program zaženete. Vsaka podmapa je ena predloga (template). Ob zagonu je izbrana predloga "while awake", zato naj ta mapa obstaja; če je ni, vas program na to opozori in ostane pripravljen, dokler ne izberete druge predloge. Seznam predlog se napolni ob zagonu, zato nove mape vidite šele po ponovnem zagonu programa.
)") + VoicesHomeSlovenian + R"( Ob prvem takem zagonu jo program ustvari in vanjo skopira dve predstavitveni predlogi, "while awake" in "while asleep"; pozneje v njej ničesar več ne spreminja in ničesar ne briše. Svoje predloge dodajte tja. Če mape ni mogoče uporabiti (na njenem mestu je datoteka, ni prostora ali ni dovoljenja za pisanje), program to pove v sporočilu in se konča.

Kako ga uporabljate:
1. V polje MinRandomTimeSec vpišite najkrajše čakanje v sekundah, v polje MaxRandomTimeSec pa najdaljše. Po vsakem končanem posnetku program počaka naključen čas med tema mejama in šele nato izbere naslednji glas. Najkrajše čakanje sprejme vrednosti od 1 do 100, najdaljše od 1 do 30. Če je najdaljše čakanje manjše ali enako najkrajšemu, program čaka natanko najkrajši čas.
2. V seznamu Template izberite predlogo. Ob vsaki izbiri program mapo znova pregleda in polji s čakanjem postavi na privzeti vrednosti predloge: 6 in 16 sekund za budne predloge, 3 in 12 sekund za predloge, katerih ime se začne z "while asleep".
3. V seznamu PlayOn-> izberite zvočno napravo, na katero naj gredo glasovi. Ob zagonu je izbrana privzeta izhodna naprava sistema.
4. Pritisnite run. Gumb se preimenuje v stop, seznama predlog in naprav pa se zakleneta, dokler program teče. Polji s čakanjem lahko spreminjate tudi med tekom; nova vrednost velja od naslednjega čakanja dalje.
5. Pritisnite stop, ko želite tišino. Vsi glasovi utihnejo takoj, dnevnik pa ostane, kakršen je bil, in se ob naslednjem zagonu nadaljuje pod starimi vrsticami.

Budni in spalni način:
V budnem načinu lahko hkrati zvenijo do trije glasovi. Prvi zazveni takoj po pritisku na run, drugi po 12 sekundah in tretji po 24 sekundah; od tedaj naprej vsak končani glas sproži svoje naključno čakanje, zato se glasovi prepletajo kot v tihem pogovoru več ljudi. V spalnem načinu, ki ga vklopi predloga z imenom, ki se začne z "while asleep", zveni vedno le en glas naenkrat, čakanje pa se začne šele, ko utihne zadnji glas. Tako je ponoči mirneje, premori so krajši, a se glasovi nikoli ne prekrivajo.

Datoteke "once-":
Datoteka, katere ime se začne z "once-" (male črke, z vezajem), zazveni največ enkrat v enem pregledu mape. Ko je enkrat izbrana, je porabljena, dokler mape ne pregledate znova, kar storite tako, da predlogo izberete ponovno, ali s ponovnim zagonom programa. Dve taki datoteki nikoli ne zvenita hkrati. Tako lahko v mapo postavite posebna sporočila, ki naj se zgodijo le enkrat na večer, med običajne glasove, ki se ponavljajo.

Žreb:
Program izbira naključno med vsemi datotekami v mapi, vendar nikoli ne ponovi datoteke, ki je bila izbrana tik pred tem, če je v mapi več kot ena datoteka. Dve datoteki se zato izmenjujeta. Podmape znotraj predloge program preskoči, vse druge datoteke pa vzame v seznam, tudi skrite; datoteka, ki ni veljaven WAV, se javi šele, ko pride na vrsto, s sporočilom, ki navede njeno pot.

Dnevnik:
Bela površina spodaj je dnevnik. Vanj program zapiše vsako čakanje v milisekundah, vsak žreb z indeksom datoteke in vsak začetek predvajanja z imenom datoteke. Dnevnik lahko pregledujete, a ga ne morete spreminjati; ob vsaki novi vrstici se pomakne na konec. Napake, ki zahtevajo vašo pozornost, na primer datoteka, ki je ni mogoče odpreti, ali naprava, ki ne sprejme zapisa posnetka, se pokažejo v oknu s sporočilom.

Posnetki:
Najbolje delujejo kratki posnetki, od pol sekunde do nekaj deset sekund. Program predvaja 8-, 16-, 24- in 32-bitne celoštevilske posnetke ter 32-bitne posnetke s plavajočo vejico, mono ali stereo, pri hitrosti vzorčenja datoteke, brez pretvorbe. Posnetek se v celoti naloži v pomnilnik, preden zazveni, zato med predvajanjem program ne bere diska. Zapis, ki ga naprava ne sprejme, program zavrne s sporočilom in nadaljuje z naslednjim žrebom šele, ko ga spet zaženete.

Nasveti:
Glasove lahko posnamete sami, na primer s telefonom ali s programom za snemanje, in jih shranite kot WAV. Za vsako priložnost si pripravite svojo predlogo: eno za delo, eno za sprehod po stanovanju, eno za noč. Če želite, da je program tišji, podaljšajte čakanje; če želite več družbe, ga skrajšajte. Posnetke lahko dodajate ali brišete, ko program ne teče; spremembe program opazi, ko predlogo znova izberete.
Če ne slišite ničesar, preverite, ali je v seznamu PlayOn-> izbrana prava naprava in ali je v dnevniku vrstica "Started voice". Če seznam naprav ostane prazen, sistem programu ni ponudil nobene izhodne naprave; program se tedaj ne sesuje, ampak vsak glas, ki ga ne more predvajati, javi s sporočilom.

Program si zapomni, kar nastavite: čakanje za vsako predlogo, predlogo, izhodno napravo ter mesto in velikost okna; ob naslednjem zagonu jih obnovi (možnost --fresh začne s privzetimi vrednostmi). Vsako vrstico dnevnika zapiše tudi v datoteko dneva in hrani zadnjih 30 dni. Zaprite okno, ko ste končali; glasovi utihnejo takoj.
Lepo poslušanje!
)";

// The byte 1 stands in an ordinary literal of its own, because a raw literal would keep the
// backslash as a character; the compiler joins the two neighbours into one. A raw literal ends at
// the first closing parenthesis directly followed by a double quote, so the prose must not contain
// that pair. Other quotes and parentheses can be typed as they are. The std::string around the
// first half makes each plus sign append to a string, since two character pointers cannot be
// added. The second half opens with a space and "On the first such start", so the passage before
// it must lead into those words.
const std::string english = std::string("\1" R"(Tallomir plays short voice recordings, drawn at random from a folder, at random moments. It is meant as a quiet companion for long hours of work, study or rest: leave it running all day or all night, it uses no processor time while it waits, and now and then you hear a voice you recorded or chose yourself.
The recordings are WAV files. Keep them in sub-folders of the program's working directory, the folder you start the program from. Every sub-folder is a template. At start the template "while awake" is chosen, so that folder should exist; if it does not, the program tells you so and waits until you choose another template. The template list is filled at start, so a folder you add later shows up after the next start.
)") + VoicesHomeEnglish + R"( On the first such start the program creates it and copies the two demo templates into it, "while awake" and "while asleep"; after that it never changes or removes anything there. Add your own templates there. If the folder cannot be used (a file stands in its place, the disk is full or writing is not allowed), the program says so in a message and ends.

How to use it:
1. Type the shortest wait in seconds into MinRandomTimeSec and the longest into MaxRandomTimeSec. After each recording ends the program waits a random time between the two before it draws the next voice. The shortest wait takes 1 to 100 seconds, the longest 1 to 30. If the longest is not above the shortest, the program waits exactly the shortest time.
2. Choose a template in the Template list. Each choice scans the folder again and sets the two waits to the template's defaults: 6 and 16 seconds for awake templates, 3 and 12 seconds for templates whose name begins with "while asleep".
3. Choose the sound device in the PlayOn-> list. At start the system's default output device is chosen.
4. Press run. The button then reads stop, and the template and device lists stay locked while the program runs. The two waits can be changed while it runs; a new value counts from the next wait on.
5. Press stop when you want silence. Every voice stops at once; the log stays as it was and a new run continues below the old lines.

Awake and asleep modes:
In awake mode up to three voices can sound at the same time. The first starts as soon as you press run, the second after 12 seconds and the third after 24 seconds. From then on every voice that ends starts its own random wait, so the voices weave in and out like a quiet conversation of several people.
In asleep mode, which a template whose name begins with "while asleep" switches on, only one voice sounds at a time, and the wait starts only when the last voice has ended. The night stays calmer: the pauses are shorter, but voices never overlap.

Once-files:
A file whose name begins with "once-" (lower case, with the hyphen) plays at most once per scan of its folder. Once it has been drawn it is used up until the folder is scanned again, which happens when you choose the template again or start the program again. Two such files never sound at the same time. Put special messages that should happen only once an evening among the ordinary voices that repeat.

The draw:
The program chooses at random among all files in the folder, but when the folder holds more than one file it never repeats the file drawn just before, so two files take turns. Sub-folders inside a template are skipped; every other file is taken, hidden ones too. A file that is not a valid WAV file is reported only when its turn comes, with a message that names its path.

The log:
The white area at the bottom is the log. It shows every wait in milliseconds, every draw with the file's index and every start with the file's name. You can scroll it but not change it, and it jumps to its end with every new line. Errors that need your attention, such as a file that cannot be opened or a device that does not take the recording's format, appear in a message box.

Recordings:
Short recordings work best, from half a second to a few tens of seconds. The program plays 8-, 16-, 24- and 32-bit integer recordings and 32-bit floating-point ones, mono or stereo, at the file's own sample rate, without conversion. A recording is loaded into memory in full before it sounds, so nothing is read from disk while it plays. A format the device refuses is reported in a message box, and that chain of voices ends there.

Tips:
Record the voices yourself, with a phone or any recording program, and save them as WAV. Make a template for each occasion: one for work, one for the evening, one for the night. For a quieter program lengthen the waits; for more company shorten them.
If you hear nothing, check that the right device is chosen in PlayOn-> and that the log shows a "Started voice" line. If the device list stays empty, the system offered the program no output device; the program does not fail, it reports each voice it cannot play in a message box.

The program remembers what you set: the waits of each template, the template, the output device and the window's place and size, and restores them at the next start (the option --fresh starts from the defaults). It also writes every line of the log to a file of the day and keeps the last 30 days. Close the window when you are done; the voices stop at once.
Enjoy the voices!)";

}  // namespace

// A const at namespace scope is private to its file by default; the extern declaration in
// AboutTexts.h, included above, is what makes this name visible to the linker. The pointer is set
// at run time, after the string above it has been joined, and is null until then. Code in another
// file must therefore not read it while its own globals are initialised, as the order between
// files is not fixed. The voices home passages likewise have to be ready when this file's globals
// are built, because the join copies their text at that moment.
const char* const AboutTextSlovenian = slovenian.c_str();
// The pointer stays good until the program's globals are destroyed: the string is const, so its
// buffer is never reallocated, and callers must not free it. Line breaks typed inside the raw
// literals are part of the text, and each long source line is one paragraph. Wrapping those lines
// in the source to a shorter width would therefore put new line breaks into the essay the user
// reads.
const char* const AboutTextEnglish = english.c_str();
