/*
 * Supplies the message catalogue as raw text: two functions without parameters, one for each
 * edition, hand out a constant list of one-line entries. Nothing is parsed, sorted, filtered or
 * checked here; whoever reads a list splits the entries at the bars and picks those that apply.
 * The two lists share no data, and a code has a meaning only within its edition, so a code has to
 * be looked up in the list it came from. Each list is built on the first call of its function and
 * then stays unchanged, so the calls may come in either order.
 */
#include "regulations/Meldungskatalog.h"

// The two built-in editions of the catalogue, in table order. Each entry reads
// "code|group|phase|text|sortkey"; the phase says whether the rule belongs to the check of the
// introductory phase ("E") or of the whole course ("G").

namespace wevo {

// Codes are unique within this list, and a new entry has to keep that so that a lookup by code
// finds one text. Rules whose limits differ by kind of course stand here twice, with _KL or _AG in
// the code: ANZ_1_KL asks for at least 7 courses in a half-year and ANZ_1_AG for 5, ANZ_2_KL for
// 30 hours and ANZ_2_AG for 20. Both variants are in the returned list, so the choice between them
// falls to the reader. The limits are only words in the text; changing a number here changes the
// message and not a calculation.
const std::vector<std::string_view>& KatalogQuelltexteWB() {
    static const std::vector<std::string_view> quelle{
        // Introductory phase
        "D_1|B|E|Deutsch muss in EF.1 und EF.2 schriftlich belegt werden.|100",
        "FS_1|B|E|In EF.1 und EF.2 muss mindestens eine Fremdsprache belegt werden, und jede "
        "belegte Fremdsprache muss schriftlich belegt werden.|120",
        "FS_2|B|E|Mindestens eine der belegten Fremdsprachen muss von der Schule durchgehend bis "
        "Q2.2 angeboten werden.|140",
        "FS_3|B|E|Eine neu einsetzende Fremdsprache muss von der Schule auch in der "
        "Qualifikationsphase ab Q1.1 angeboten werden.|160",
        "FS_4|I|E|Wurde bisher keine 2. Fremdsprache abschließend nachgewiesen, muss eine neu "
        "einsetzende Fremdsprache spätestens beginnend in Q1.1 belegt werden (oder nur FHR "
        "möglich).|180",
        "GW_1|B|E|Gesellschaftswissenschaften muss in EF.1 und EF.2 belegt werden.|200",
        "GW_2|B|E|In EF.1 und EF.2 muss zusätzlich mindestens ein weiteres "
        "gesellschaftswissenschaftliches Fach oder Philosophie belegt werden.|300",
        "RE_1|I|E|Es wurde kein Religionskurs belegt, je nach Vorgabe der Schule kann es notwendig "
        "sein, stattdessen Philosophie zu belegen.|380",
        "M_1|B|E|Mathematik muss in EF.1 und EF.2 schriftlich belegt werden.|400",
        "NW_1|B|E|Mindestens eine Naturwissenschaft muss in EF.1 und EF.2 belegt werden.|500",
        "NW_2|B|E|In EF.1 und EF.2 müssen jeweils mindestens zwei Fächer aus den "
        "Naturwissenschaften oder dem naturwissenschaftlich-technischen Bereich belegt werden.|600",
        "VF_1|B|E|In EF.1 und EF.2 dürfen jeweils maximal 2 Vertiefungskurse belegt werden.|700",
        "ANZ_1_KL|B|E|In EF.1 und EF.2 müssen jeweils mindestens 7 Fächer/Kurse belegt werden. Bei "
        "der Kurszählung werden Vertiefungskurse nicht mitgezählt.|800",
        "ANZ_1_AG|B|E|In EF.1 und EF.2 müssen jeweils mindestens 5 Fächer/Kurse belegt werden. Bei "
        "der Kurszählung werden Vertiefungskurse nicht mitgezählt.|800",
        "ANZ_2_KL|B|E|In EF.1 und EF.2 müssen jeweils mindestens 30 Kursstunden belegt werden. "
        "Dabei können maximal zwei Vertiefungskurse gewählt werden.|900",
        "ANZ_2_AG|B|E|In EF.1 und EF.2 müssen jeweils mindestens 20 Kursstunden belegt werden. "
        "Dabei können maximal zwei Vertiefungskurse gewählt werden.|900",
        // Whole course
        "D_10|B|G|Deutsch muss von Q1.1 bis Q2.2 belegt werden.|100",
        "D_11|B|G|Deutsch muss als 3. Abiturfach von Q1.1 bis Q2.2 schriftlich belegt werden.|110",
        "D_12|B|G|Deutsch muss als 4. Abiturfach von Q1.1 bis Q2.1 schriftlich belegt werden.|120",
        "D_13|S|G|Deutsch muss von Q1.1 bis Q1.2 schriftlich belegt werden.|130",
        "FS_10|B|G|Mindestens eine Fremdsprache muss von Q1.1 bis Q2.2 durchgehend belegt "
        "werden.|200",
        "FS_11|B|G|Eine neu einsetzende Fremdsprache darf nicht als Leistungskurs belegt "
        "werden.|210",
        "FS_12|B|G|Eine Fremdsprache als 3. Abiturfach muss von Q1.1 bis Q2.2 schriftlich belegt "
        "werden.|220",
        "FS_13|B|G|Eine Fremdsprache als 4. Abiturfach muss von Q1.1 bis Q2.1 schriftlich belegt "
        "werden.|230",
        "FS_14|S|G|Die 1. Fremdsprache muss von Q1.1 bis Q1.2 schriftlich belegt werden.|240",
        "FS_15|B|G|Wurde bisher keine 2. Fremdsprache nachgewiesen, muss eine weitere Fremdsprache "
        "in aufeinanderfolgenden Halbjahren mit insgesamt mindestens 12 Wochenstunden belegt "
        "werden.|250",
        "FS_16|B|G|Mindestens eine fortgeführte Fremdsprache muss in EF.1 und EF.2 schriftlich "
        "belegt werden.|260",
        "ANZ_AGF1_A|B|G|Im Aufgabenfeld I müssen mindestens zwei Fächer von Q1.1 bis Q2.2 "
        "durchgehend belegt werden.|300",
        "ANZ_AGF1_B|B|G|Im Aufgabenfeld I muss mindestens ein Fach von Q1.1 bis Q2.2 durchgehend "
        "und dabei von Q1.1 bis Q2.1 schriftlich belegt werden.|310",
        "ABI_10|B|G|Ein Fach kann nur Abiturfach sein, wenn es bereits in der E-Phase belegt "
        "wurde.|400",
        "SW_RE_10|B|G|Eine Gesellschaftswissenschaft muss von Q1.1 bis Q2.2 durchgehend belegt "
        "werden, oder eine Gesellschaftswissenschaft und Religionslehre müssen jeweils in zwei "
        "aufeinanderfolgenden Halbjahren der Qualifikationsphase belegt werden.|500",
        "SW_RE_11|B|G|Aus den Gesellschaftswissenschaften oder aus Religionslehre muss ein Fach "
        "von Q1.1 bis Q2.2 belegt und ein Fach von Q1.1 bis Q2.1 schriftlich belegt werden.|510",
        "SW_RE_12|B|G|Eine Gesellschaftswissenschaft oder Religionslehre muss von Q1.1 bis Q2.2 "
        "durchgehend und dabei von Q1.1 bis Q2.1 schriftlich belegt werden.|520",
        "M_10|B|G|Mathematik muss von Q1.1 bis Q2.2 belegt werden.|600",
        "M_11|B|G|Mathematik muss als 3. Abiturfach von Q1.1 bis Q2.2 schriftlich belegt "
        "werden.|610",
        "M_12|B|G|Mathematik muss als 4. Abiturfach von Q1.1 bis Q2.1 schriftlich belegt "
        "werden.|620",
        "M_13|S|G|Mathematik muss von Q1.1 bis Q1.2 schriftlich belegt werden.|630",
        "NW_10|B|G|Eine Naturwissenschaft muss in der Qualifikationsphase mindestens in zwei "
        "aufeinanderfolgenden Halbjahren belegt werden.|700",
        "M_NW_10|B|G|Im Aufgabenfeld III muss mindestens ein Fach von Q1.1 bis Q2.2 durchgehend "
        "und dabei von Q1.1 bis Q2.1 schriftlich belegt werden.|800",
        "PF_10|B|G|In der Einführungsphase können keine Projektkurse belegt werden.|1300",
        "PF_13|B|G|Ein Projektkurs kann nur belegt werden, wenn sein Leitfach in Q1.1 und Q1.2 "
        "oder zusammen mit dem Projektkurs in Q2.1 und Q2.2 belegt wurde.|1340",
        "PF_14|B|G|Ein Projektkurs muss in zwei aufeinanderfolgenden Halbjahren der "
        "Qualifikationsphase belegt werden.|1350",
        "PF_LEITFACH|B|G|Ein Projektkurs muss ein 1. Leitfach haben.|1320",
        "LK_10|B|G|In der Qualifikationsphase müssen zwei Fächer von Q1.1 bis Q2.2 durchgehend in "
        "Leistungskursen belegt werden.|1100",
        "LK_11|B|G|Es dürfen nicht mehr als zwei Fächer als Leistungskurse belegt werden.|1100",
        "GKS_10_KL|B|G|In der Qualifikationsphase sind pro Halbjahr mindestens 5 Fächer in "
        "Grundkursen zu wählen. Bei der Kurszählung werden Vertiefungskurse nicht mitgezählt.|1110",
        "GKS_11_KL|B|E|In der Qualifikationsphase müssen durchschnittlich 30 WStd belegt werden "
        "und die durchschnittliche WStd-Zahl 30 darf in einem Semester um höchstens zwei Stunden "
        "unterschritten werden|1120",
        "GKS_10_AG|B|G|In der Qualifikationsphase sind pro Halbjahr mindestens 3 Fächer in "
        "Grundkursen zu wählen. Bei der Kurszählung werden Vertiefungskurse nicht mitgezählt.|1130",
        "GKS_11_AG|B|E|In der Qualifikationsphase müssen durchschnittlich 20 WStd. belegt werden "
        "und die durchschnittliche WStd-Zahl 20 darf in einem Semester um höchstens zwei Stunden "
        "unterschritten werden.|1140",
        "VF_10|B|G|In der Qualifikationsphase dürfen pro Halbjahr maximal 2 Vertiefungskurse "
        "belegt werden.|1200",
        "ANZ_KL_1|B|G|In der Qualifikationsphase müssen zwischen 28 und 34 anrechenbare Kurse "
        "belegt werden. Dabei werden Vertiefungskurse nicht mitgezählt.|1250",
        "ANZ_KL_2|I|G|In der Qualifikationsphase wurden mehr als 34 Kurse belegt, es können aber "
        "nur max. 34 Kurse gewertet werden (Vertiefungskurse werden nicht mitgezählt).|1260",
        "ANZ_AG_1|B|G|In der Qualifikationsphase müssen zwischen 16 und 24 anrechenbare Kurse "
        "belegt werden. Dabei werden Vertiefungskurse nicht mitgezählt.|1270",
        "ANZ_AG_2|I|G|In der Qualifikationsphase wurden mehr als 24 anrechenbare Kurse belegt, es "
        "können aber nur max. 24 Kurse gewertet werden (Vertiefungskurse werden nicht "
        "mitgezählt).|1260",
        "AGF1_SUMME|B|G|Im Aufgabenfeld I müssen mindestens 24 Sem.-WStd. in der Q-Phase belegt "
        "werden.|1300",
        "AGF2_SUMME|B|G|Im Aufgabenfeld II müssen mindestens 16 Sem.-WStd. in der Q-Phase belegt "
        "werden.|1310",
        "AGF3_SUMME|B|G|Im Aufgabenfeld III müssen mindestens 22 Sem.-WStd. in der Q-Phase belegt "
        "werden.|1320",
        "LK1_10|B|G|Es muss genau ein Leistungskursfach als 1. Abiturfach gewählt werden.|1400",
        "LK1_11|B|G|Das erste Leistungskursfach muss eine fortgeführte Fremdsprache, Mathematik, "
        "eine Naturwissenschaft oder Deutsch sein.|1410",
        "ABIF_10|B|G|Die Abiturfächer müssen alle drei Aufgabenfelder abdecken. Insgesamt sind "
        "vier Abiturfächer zu belegen.|1420",
        "ABIF_11|B|G|Unter den vier Abiturfächern müssen mindestens zwei der Fächer Deutsch, "
        "Mathematik oder eine Fremdsprache sein, darunter Deutsch oder Mathematik.|1420",
        "ABIF_12|B|G|Religionslehre und Sport dürfen nicht gleichzeitig Abiturfächer sein.|1430",
        "ABIF_13|B|G|Sport kann nur als 2. Abiturfach gewählt werden.|1440",
        "ABIF_14|S|G|Das 3. Abiturfach muss in Q2.2 schriftlich belegt sein.|1450",
        // The Weiterbildungskolleg also reports more than one project course.
        "PF_11|B|G|In der Qualifikationsphase kann maximal ein Projektkurs belegt werden.|1310",
    };
    // Returns a reference to the one list, so repeated calls cost no copy and positions in it stay
    // the same while the program runs. The elements are views of string literals, which live as
    // long as the program; a view copied out of the list therefore stays valid even without the
    // list. The vector itself is destroyed at program exit, so the destructor of a static object
    // that was complete before the first call must not use the reference any more. Position is not
    // sort order: PF_11 stands last, yet its key 1310 places it between PF_10 with 1300 and
    // PF_LEITFACH with 1320.
    return quelle;
}

// Shares many codes with the other edition, but not reliably their content. ABI_10 is the rule on
// German, mathematics and foreign languages here, with key 12200; in the other list that sentence
// belongs to ABIF_11, and ABI_10 there ties an exam subject to the introductory phase. VF_10
// allows four courses in the introductory phase here and two for each half-year of the Q-phase
// there. LK1_11 has the same sentence in both but the keys 12600 and 1410. LK_10 and PF_LEITFACH
// are equal in both, so a change of wording meant for both editions has to be made twice.
const std::vector<std::string_view>& KatalogQuelltexteAllgemein() {
    // The list runs roughly by code, which says nothing about the sort key: ABI_10 comes first
    // with 12200, while D_1 much further down has 100. Keys have to be compared as numbers,
    // because as text "12200" would come before "400". They are not unique either: D_10 and ZK_10
    // both have phase G and key 100, so a sort by key alone must be stable, or use a second
    // criterion, to give a fixed order. Initialisation of a local static is thread-safe; if
    // building the vector throws, the next call tries again.
    static const std::vector<std::string_view> quelle{
        "ABI_10|B|G|Unter den vier Abiturfächern müssen mindestens zwei der Fächer Deutsch, "
        "Mathematik oder eine Fremdsprache sein, darunter Deutsch oder Mathematik.|12200",
        "ABI_11|B|G|Religionslehre und Sport dürfen nicht gleichzeitig Abiturfächer sein.|12400",
        "ABI_12|S|G|In Q2.2 muss das 3.Abiturfach schriftlich belegt sein.|1420",
        "ABI_13|S|G|In Q2.2 muss das 4.Abiturfach mündlich belegt sein.|1430",
        "ABI_15|B|G|Sport kann nur als 2. oder als 4. Abiturfach gewählt werden.|12800",
        "ABI_16|S|G|Fächer, die keine Abiturfächer sind, müssen in Q2.2 mündlich belegt "
        "werden.|12900",
        "ANZ_1|B|E|In EF.1 müssen mindestens 10 Kurse belegt werden. Bei der Kurszählung werden "
        "Vertiefungskurse nicht mitgezählt.|8000",
        "ANZ_10|B|G|In der Einführungsphase müssen in jedem Halbjahr mindestens 10 Fächer belegt "
        "werden. Vertiefungskurse werden bei der Zählung nicht berücksichtigt.|2000",
        "ANZ_11|I|G|Die Stundenbandbreite sollte pro Halbjahr 32 bis 36 Stunden betragen, um eine "
        "gleichmäßige Stundenbelastung zu gewährleisten|1300",
        "ANZ_12|B|G|In der Qualifikationsphase müssen mindestens 38 anrechenbare Kurse belegt "
        "werden.|1400",
        "ANZ_2|I|E|Die Gesamtstundenzahl sollte 32 bis 36 Stunden betragen, um eine gleichmäßige "
        "Stundenbelastung in der Oberstufe zu gewährleisten.|8010",
        "BIL_1|S|E|Im bilingualen Bildungsgang muss die bilinguale Fremdsprache in EF.1 "
        "schriftlich belegt werden.|250",
        "BIL_10|B|G|Im bilingualen Bildungsgang muss die bilinguale Fremdsprache in EF.1 und EF.2 "
        "schriftlich und von Q1.1 bis Q2.2 als Leistungskurs belegt werden.|230",
        "BIL_11|I|G|Im bilingualen Bildungsgang werden in EF.1 und EF.2 in der Regel zwei "
        "bilinguale Sachfächer belegt.|240",
        "BIL_12|S|G|Im bilingualen Bildungsgang muss ein bilinguales Sachfach von EF.1 bis Q2.2 "
        "belegt und von Q1.1 bis Q2.1 schriftlich belegt werden.|250",
        "BIL_13|B|G|Im bilingualen Bildungsgang muss ein bilinguales Sachfach 3. oder 4. "
        "Abiturfach sein.|12300",
        "BIL_14|B|G|Es können nur bilinguale Sachfächer belegt werden, deren Sprache in der "
        "Sekundarstufe I erlernt wurde.|8000",
        "BIL_15|B|G|Im bilingualen Bildungsgang muss mindestens ein bilinguales Sachfach in der "
        "bilingualen Fremdsprache belegt werden.|8000",
        "BIL_2|B|E|Im bilingualen Bildungsgang muss in EF.1 mindestens ein bilinguales Sachfach in "
        "der bilingualen Fremdsprache belegt werden.|260",
        "BIL_3|B|E|In EF.1 können nur bilinguale Sachfächer belegt werden, deren Sprache in der "
        "Sekundarstufe I erlernt wurde.|940",
        "BIL_4|I|E|Sollen bilinguale Sachfächer gleichzeitig als weitere Fremdsprache herangezogen "
        "werden, so muss in EF.1 entweder das Sprachenfach aus Aufgabenfeld I oder das Sachfach "
        "schriftlich gewählt werden.|950",
        "BIL_5|I|E|Im bilingualen Bildungsgang sollten in EF.1 zwei bilinguale Sachfächer belegt "
        "werden.|950",
        "D_1|B|E|Deutsch muss in EF.1 schriftlich belegt werden|100",
        "D_10|B|G|Deutsch muss von EF.1 bis Q2.2 belegt werden.|100",
        "D_11|S|G|Deutsch muss von EF.1 bis mindestens Q2.1 schriftlich belegt werden.|110",
        "E1BEL_10|B|G|Bis auf Literatur, vokal- und instrumentalpraktische Kurse, Zusatzkurse, "
        "Vertiefungskurse und Projektkurse können keine Fächer hinzugewählt werden, die nicht "
        "schon in EF.1 belegt wurden.|1000",
        "FS_1|B|E|Da die gewählte Fremdsprache in der Oberstufe nicht durchgehend angeboten wird, "
        "muss zusätzlich entweder eine neu einsetzende Fremdsprache oder eine andere in der "
        "Sekundarstufe I begonnene Fremdsprache in EF.1 schriftlich belegt werden.|200",
        "FS_2|B|E|Mindestens eine in der Sekundarstufe I begonnene Fremdsprache muss in EF.1 "
        "schriftlich belegt werden.|210",
        "FS_3|I|E|Eine erfolgreiche Feststellungsprüfung in der Muttersprache am Ende der "
        "Sekundarstufe I und am Ende von EF.2 ist notwendig, um die Fremdsprachenbedingungen zu "
        "erfüllen.|220",
        "FS_4|B|E|Mindestens eine Fremdsprache muss in EF.1 schriftlich belegt werden.|230",
        "FS_5|B|E|Wurde die 2. Fremdsprache erst ab Klasse 8/9 erlernt, muss die in der "
        "Sekundarstufe I begonnene 2. Fremdsprache oder eine neu einsetzende Fremdsprache in EF.1 "
        "schriftlich belegt werden.|232",
        "FS_6|B|E|Wurde bisher keine 2. Fremdsprache erlernt, muss eine neu einsetzende "
        "Fremdsprache in EF.1 schriftlich belegt werden.|234",
        "FS_7|S|E|In EF.1 müssen alle belegten Fremdsprachen schriftlich belegt werden.|240",
        "FS_10|B|G|Mindestens eine Fremdsprache muss von EF.1 bis Q2.2 durchgehend belegt "
        "werden.|200",
        "FS_11|S|G|Mindestens eine Fremdsprache muss von EF.1 bis Q2.1 schriftlich belegt "
        "werden.|210",
        "FS_12|S|G|In EF.1 und EF.2 müssen alle gewählten Fremdsprachenfächer schriftlich belegt "
        "werden.|220",
        "FS_13|B|G|Bei unzureichender 2. Fremdsprache muss die in der Sekundarstufe I begonnene 2. "
        "Fremdsprache in EF.1 und EF.2 oder eine neu einsetzende Fremdsprache von EF.1 bis Q2.2 "
        "belegt werden.|1100",
        "FS_14|B|G|Bei fehlender 2. Fremdsprache muss eine neu einsetzende Fremdsprache von EF.1 "
        "bis Q2.2 durchgehend belegt werden.|1110",
        "FS_15|S|G|Neu einsetzende Fremdsprachen müssen von EF.1 bis Q2.1 schriftlich belegt "
        "werden.|1110",
        "FS_16|S|G|Mindestens eine fortgeführte Fremdsprache muss in EF.1 und EF.2 schriftlich "
        "belegt werden.|1120",
        "FS_17|S|G|Neu einsetzende Fremdsprachen dürfen nicht als Leistungskurs belegt "
        "werden.|1130",
        "FS_18|B|G|Mindestens eine Fremdsprache muss von EF.1 bis Q2.2 belegt werden.|1140",
        "FS_19|I|G|Eine erfolgreiche Feststellungsprüfung in der Muttersprache am Ende der "
        "Sekundarstufe I und am Ende von EF.2 ist notwendig, um die Fremdsprachenbedingungen zu "
        "erfüllen.|1150",
        "FS_NW_1|I|E|Da nur eine Naturwissenschaft gewählt wurde, müssen zwei Fremdsprachen bis "
        "Q2.2 durchgehend belegt werden.|910",
        "FS_NW_2|I|E|Hinweis: Da nur eine Fremdsprache gewählt wurde, müssen zwei "
        "naturwissenschaftliche Kurse bis Q2.2 durchgehend belegt werden.|920",
        "FS_NW_3|B|E|In EF.1 müssen entweder zwei Fächer aus dem naturwissenschaftlich-technischen "
        "Bereich oder zwei Fremdsprachen gewählt werden. Zu letzterem zählen auch in einer zweiten "
        "Fremdsprache unterrichtete Sachfächer.|930",
        "GE_1|I|E|Wird Geschichte nicht in EF.1 belegt, so muss Geschichte in der "
        "Qualifikationsphase als Zusatzkurs gewählt werden.|404",
        "GE_10|B|G|Geschichte muss von EF.1 bis wenigstens Q1.2 oder als Zusatzkurs (in der Regel "
        "von Q2.1 bis Q2.2) belegt werden.|430",
        "GKS_10|B|G|In der Qualifikationsphase sind pro Halbjahr mindestens 7 Fächer in "
        "Grundkursen zu wählen.|1110",
        "GW_1|B|E|Mindestens eine Gesellschaftswissenschaft muss in EF.1 schriftlich belegt "
        "werden.|400",
        "GW_10|B|G|Mindestens eine Gesellschaftswissenschaft muss von EF.1 bis Q2.2 durchgehend "
        "belegt werden.|400",
        "GW_11|S|G|In EF.1 und EF.2 muss mindestens eine Gesellschaftswissenschaft schriftlich "
        "belegt sein.|410",
        "GW_12|S|G|Mindestens eine Gesellschaftswissenschaft oder Religionslehre muss von EF.1 bis "
        "Q2.2 belegt und von Q1.1 bis wenigstens Q2.1 schriftlich belegt werden.|420",
        "KU_MU_1|B|E|Kunst oder Musik muss in EF.1 belegt werden.|300",
        "KU_MU_10|B|G|Mindestens eines der Fächer Kunst oder Musik muss von EF.1 bis mindestens "
        "Q1.2 durchgehend belegt werden. In der Qualifikationsphase kann auch alternativ "
        "Literatur, ein vokalpraktisches oder ein instrumentalpraktisches Fach belegt werden.|300",
        "L_1|I|E|Um das Latinum zu erlangen, muss Latein in EF.1 fortgeführt werden.|500",
        "L_10|I|G|Um das Latinum zu erlangen, muss Latein in EF.1 und EF.2 belegt werden.|300",
        "L_11|I|G|Um das Latinum zu erlangen, muss Latein mindestens bis Q1.2, je nach "
        "Stundenvolumen sogar bis Q2.2 belegt werden.|310",
        "LI_IV_10|B|G|Die Fächer Literatur, instrumentalpraktischer bzw. vokalpraktischer "
        "Grundkurs sowie Zusatzkurse dürfen maximal in zwei aufeinanderfolgenden Halbjahren belegt "
        "werden.|310",
        "LI_IV_11|B|G|Es darf nur eines der Fächer Literatur, instrumentalpraktischer oder "
        "vokalpraktischer Grundkurs belegt werden.|310",
        "LK_10|B|G|In der Qualifikationsphase müssen zwei Fächer von Q1.1 bis Q2.2 durchgehend in "
        "Leistungskursen belegt werden.|1100",
        "LK_11|B|G|Es dürfen nicht mehr als zwei Fächer als Leistungskurse belegt werden.|1100",
        "LK1_10|B|G|Es muss genau ein Leistungskursfach als 1. Abiturfach gewählt werden.|12500",
        "LK1_11|B|G|Das erste Leistungskursfach muss eine fortgeführte Fremdsprache, Mathematik, "
        "eine Naturwissenschaft oder Deutsch sein.|12600",
        "LK1_13|B|G|Die Abiturfächer müssen alle drei Aufgabenfelder abdecken. Insgesamt sind vier "
        "Abiturfächer zu belegen.|12100",
        "M_1|B|E|Mathematik muss in EF.1 schriftlich belegt werden.|600",
        "M_10|B|G|Mathematik muss von EF.1 bis Q2.2 belegt werden.|600",
        "M_11|S|G|Mathematik muss von EF.1 bis mindestens Q2.1 schriftlich belegt werden.|610",
        "MEHRFACH|B|E|Ein Fach oder eine Fremdsprache darf nicht mehrfach belegt werden.|9500",
        "NICHTSCHR|B|E|Literatur, instrumental- und vokalpraktische Kurse, Projektkurse und "
        "Vertiefungskurse dürfen nicht schriftlich belegt werden.|9000",
        "NW_1|B|E|Mindestens eines der Fächer Physik, Chemie oder Biologie muss in EF.1 "
        "schriftlich belegt werden.|700",
        "NW_10|B|G|Mindestens eine klassische Naturwissenschaft (Physik, Biologie, Chemie) muss "
        "von EF.1 bis Q2.2 durchgehend belegt werden.|700",
        "NW_11|S|G|In EF.1 und EF.2 muss mindestens eine klassische Naturwissenschaft (Physik, "
        "Biologie, Chemie) schriftlich belegt sein.|710",
        "NW_FS_10|B|G|Von EF.1 bis Q2.2 müssen entweder zwei Naturwissenschaften oder zwei "
        "Fremdsprachen durchgehend gewählt werden. Zu letzterem zählen auch in einer zweiten "
        "Fremdsprache unterrichtete Sachfächer.|900",
        "NW_FS_12|I|G|Hinweis: Da weniger als zwei naturwissenschaftliche Fächer durchgehend "
        "belegt wurden, liegt ausschließlich ein Sprachenschwerpunkt vor.|920",
        "NW_FS_13|I|G|Hinweis: Da weniger als zwei Fremdsprachen durchgehend belegt wurden, liegt "
        "ausschließlich ein naturwissenschaftlicher Schwerpunkt vor.|920",
        "PF_1|B|E|In EF.1 können keine Projektkurse belegt werden.|8200",
        "IGF_1|B|E|Inhaltsgleiche Fächer dürfen in EF.1 nur einmal belegt werden.|8300",
        "IGF_10|B|G|Inhaltsgleiche Fächer dürfen in jedem Halbjahr nur einmal belegt werden.|8300",
        "PF_10|B|G|In der Einführungsphase können keine Projektkurse belegt werden.|1300",
        "PF_11|B|G|In der Qualifikationsphase kann maximal ein Projektkurs belegt werden.|1310",
        "PF_12|B|G|Ein Projektkurs kann nur in zwei aufeinanderfolgenden Halbjahren der "
        "Qualifikationsphase belegt werden.|1330",
        "PF_13|B|G|Ein Projektkurs kann nur belegt werden, wenn in der Qualifikationsphase auch "
        "sein Leitfach zwei Halbjahre lang belegt wurde.|1340",
        "PF_14|B|G|In der Qualifikationsphase kann maximal ein Projektkurs in zwei "
        "aufeinanderfolgenden Halbjahren belegt werden.|1350",
        "PF_15|B|G|Es existiert kein Projektkurs, der als besondere Lernleistung eingebracht "
        "werden kann.|1360",
        "PF_16|I|G|Wird der Projektkurs als besondere Lernleistung in das Abitur eingebracht, so "
        "zählt er nicht mehr zu den einbringungsfähigen Kursen in Block I.|1370",
        "PF_17|I|G|Ein Projektkurs soll nur in Ausnahmefällen abgewählt werden. Bei einem "
        "abgewählten Projektkurs werden lediglich die Wochenstunden auf die Laufbahn "
        "angerechnet.|1370",
        "PF_LEITFACH|B|G|Ein Projektkurs muss ein 1. Leitfach haben.|1320",
        "RE_1|B|E|Ein Religionskurs muss in EF.1 belegt werden. Als Ersatz kann Philosophie belegt "
        "werden, sofern eine weitere Gesellschaftswissenschaft belegt wird.|500",
        "RE_10|B|G|Religionslehre muss wenigstens von EF.1 bis Q1.2 durchgehend belegt werden.|500",
        "SP_1|B|E|Sport muss in EF.1 belegt werden.|800",
        "SP_10|B|G|Sport muss von EF.1 bis Q2.2 belegt werden.|800",
        "STD_10|B|G|Der Pflichtunterricht darf 102 Stunden nicht unterschreiten.|1510",
        "STD_11|B|G|Der Pflichtunterricht darf nur in begründeten Ausnahmefällen 102 Stunden "
        "unterschreiten.|1510",
        "SW_1|I|E|Werden Sozialwissenschaften nicht in EF.1 belegt, so müssen Sozialwissenschaften "
        "in der Qualifikationsphase als Zusatzkurs gewählt werden.|408",
        "SW_10|B|G|Sozialwissenschaften muss von EF.1 bis wenigstens Q1.2 oder als Zusatzkurs (in "
        "der Regel von Q2.1 bis Q2.2) belegt werden.|440",
        "VF_10|B|G|In der Einführungsphase können maximal vier Vertiefungskurse belegt "
        "werden.|1200",
        "VF_11|B|G|In der Qualifikationsphase können maximal zwei Vertiefungskurse belegt "
        "werden|1210",
        "WST_10|B|G|Die Summe der Wochenstunden muss in jedem Halbjahr ausreichen, um die "
        "Pflichtstunden der Oberstufe zu erreichen.|1500",
        "WST_20|B|G|Die durchschnittliche Wochenstundenzahl muss in der Einführungsphase "
        "mindestens 34 Stunden betragen.|1600",
        "WST_21|B|G|Die durchschnittliche Wochenstundenzahl muss in der Qualifikationsphase "
        "mindestens 34 Stunden betragen.|1700",
        "ZK_10|B|G|Ein Zusatzkurs in Geschichte oder Sozialwissenschaften kann nur angewählt "
        "werden, wenn das Fach im vorangegangenen Halbjahr nicht belegt wurde.|100",
        // The Latin hint for a begin year that leaves the required duration open.
        "L_12|I|G|Um das Latinum zu erlangen muss Latein mindestens bis E2, je nach Beginn und "
        "Stundenvolumen sogar bis Q4 belegt werden|320",
    };
    // The same lifetime rules hold as for the other list, and since both are constant after
    // construction, several threads can read them without a lock. An entry added at the end needs
    // no renumbering, as its key decides its place: L_12 is last in the list, but 320 puts it
    // right after L_10 with 300 and L_11 with 310 among the Latin hints of the whole course. The
    // half-year names inside the sentences are plain text and not built with Anzeigename, so a
    // change to the name table in Halbjahr.cpp does not reach the messages.
    return quelle;
}

}  // namespace wevo
