/*
 * Holds the program's texts as a fixed list of id and text pairs and looks them up by id. The list
 * is copied into a hash map on the first lookup, and every later lookup reads that one map, which
 * nothing changes afterwards. StringIds reads the list itself, so it never builds the map.
 * StringPrompt and StringTip split a text at its first line feed. An id missing from the list
 * gives an empty text in every function, never an error.
 */
#include "res/string_table.h"

#include <unordered_map>

namespace dolvanik::res {
namespace {

// Every text with its id. Kept as a list rather than written as the map itself: a map built from
// a list of pairs silently keeps only the first of two equal ids, and StringIds lets a test see
// them all.
const StringEntry kEntries[] = {
    {128, "Dolvanik\n\nDolvan\n\n\nDolvanik.Document\nDolvan Document"},
    {129, "Wähle Verzeichnis 1 (Quelleverzeichnis) aus"},
    {130, "Wähle Verzeichnis 2 (Zielverzeichnis) aus"},
    {131, "Nicht genug Speicher"},
    {133, "1<2D"},
    {134, "2<1D"},
    {135, "<>"},
    {136, "="},
    {137, "1"},
    {138, "2"},
    {139, "Fehler beim Lesen der Dateien:\n%s\n%s\n\n%s\n"},
    {140, "Lese Datei: %s ..."},
    {141, "Es werden alle markierten Dateien (Anzahl = %d)"},
    {142, "Datei: %s kann nicht kopiert werden.\nFehlercode = %lu%s\n"},
    {143, "Dateien erfolgreich kopiert = %d. (Fehler = %d)"},
    {144, "Kopieren"},
    {145, "Verschieben"},
    {146, "Dateien erfolgreich verschoben = %d. (Fehler = %d)"},
    {147, "Datei: %s kann nicht verschoben werden.\nFehlercode = %lu%s\n"},
    {149, "Soll das Verzeichnis:\n%s\naus der ComboBox gelöscht werden ?"},
    {150, "%d Datei(en) zur Zwischenablage"},
    {151, "Fehler beim Kopieren zur Zwischenablage"},
    {152, "Verzeichnis: %s kann nicht angelegt werden."},
    {153, "Bilde neues Verzeichnis: %s"},
    {154, "Verschiebe Datei von: %s nach %s"},
    {155, "Kopiere Datei von: %s nach %s"},
    {156, "Dateien sind gleich, Datei im Quellverzeichnis ist älter"},
    {157, "Dateien sind gleich, Datei im Quellverzeichnis ist jünger"},
    {158, "Dateien sind ungleich"},
    {159, "Dateien sind gleich, auch im Datum"},
    {160, "Datei ist nur im Quellverzeichnis (Verzeichnis 1)"},
    {161, "Datei ist nur im Zielverzeichnis (Verzeichnis 2)"},
    {162, "Lese Verzeichnis 1 ein ..."},
    {163, "Lese Verzeichnis 2 ein ..."},
    {164, "Abbrechen mit der Taste ESC"},
    {127, "Dateien: 0"},
    {165, " "},
    {166, "0.0 MByte/Sek"},
    {167, "Datei: '%s' kann nicht geöffnet werden."},
    {169, " "},
    {200, "Das Muster zum Ausschließen '%s' ist ungültig: %s."},
    {201, "es ist leer"},
    {202,
     "ein \"!\" am Anfang (Ausnahme) wird nicht unterstützt; \"\\!\" steht für einen Namen, "
     "der mit \"!\" beginnt"},
    {203, "zwischen zwei \"/\" steht kein Name"},
    {204, "zu \"[\" fehlt die schließende \"]\""},
    {205, "es endet mit einem einzelnen \"\\\""},
    {246, "Einstellung \"Ausschliessen\" in der Einstellungsdatei '%s': %s"},
    {206, "kopiert"},
    {207, "verschoben"},
    {208,
     "Das Vergleichsprogramm '%s' wurde nicht gefunden.\nEinstellung \"Vergleichsprogramm\": "
     "%s"},
    {209,
     "Es ist kein Vergleichsprogramm eingestellt, und keines von meld, kdiff3, kompare, "
     "diffuse wurde gefunden.\nEinstellung \"Vergleichsprogramm\" (zum Beispiel: meld %1 "
     "%2)"},
    {210, "Die Einstellung \"Vergleichsprogramm\" ist ungültig: %s.\n%s"},
    {211, "sie nennt kein Programm"},
    {212, "ein Anführungszeichen wird nicht geschlossen"},
    {213, "%d gleiche Dateien ausgeblendet"},
    {214,
     "Das Vergleichsprogramm '%s' kann nicht gestartet werden: %s.\nEinstellung "
     "\"Vergleichsprogramm\": %s"},
    {230, "Fehler beim Lesen der Datei:\n%s\n\nDie Datei wurde während des Vergleichs geändert.\n"},
    {231,
     "Fehler beim Lesen der Datei:\n%s\n\nSie ist keine reguläre Datei und wird nicht "
     "verglichen.\n"},
    {232, "Inhalt nicht lesbar: die Dateien gelten als ungleich"},
    {233, "davon nicht lesbar: %d"},
    {234,
     "Das Zielverzeichnis ist das Wurzelverzeichnis \"/\" (ein leeres Verzeichnisfeld steht "
     "für \"/\").\nSollen die Dateien trotzdem dorthin geschrieben werden?"},
    {235,
     "Das Quellverzeichnis ist das Wurzelverzeichnis \"/\" (ein leeres Verzeichnisfeld steht "
     "für \"/\").\nSollen die Dateien trotzdem von dort verschoben werden?"},
    {236,
     "In die Logdatei '%s' kann nicht geschrieben werden: %s.\nDas Protokoll ist "
     "unvollständig."},
    {240, "Vergleich abgebrochen"},
    {241, "Vergleich abgebrochen: Ergebnis unvollständig"},
    {242, "Zusammenfassung"},
    {243, "Zusammenfassung (abgebrochen)"},
    {244, "Zusammenfassung (abgebrochen, unvollständig)"},
    {245, "Ergebnis unvollständig"},
    {250, "%d Dateien durch den Filter ausgeblendet"},
    {251, "%s (%d)"},
    {252, "%s\nAn: diese Dateien werden gezeigt. Aus: sie sind ausgeblendet."},
    {253,
     "%s\nAn: diese Dateien werden gezeigt. Aus: sie sind ausgeblendet, wie mit \"Ansicht\" > "
     "\"Nur Unterschiede\"."},
    {254,
     "Zeigt nur die Dateien, deren Pfad (relativ zum Verzeichnis) den Text enthält; "
     "Groß- und Kleinschreibung zählen nicht.\n"
     "Mit * ? [...] ist es ein Muster für den ganzen Pfad: * steht für beliebig viele Zeichen, "
     "auch \"/\", ? für ein Zeichen, [...] für eines der Zeichen darin ([a-z], [!0-9]).\n"
     "Beispiele: *.txt, doku/*, bericht\n"
     "Ein \\ vor * ? [ sucht das Zeichen selbst."},
    {255, "Dateiname filtern: Text oder *.txt"},
    // The tree of folders: the heading of its column of counts, and a folder's counts (the
    // files below it that differ, and all of them).
    {260, "Unterschiede"},
    {261, "%d von %d"},
    {270, "Die Datei %s kann nicht neu verglichen werden.\n%s"},
    {271, "Dateien neu verglichen: %d"},
    {272,
     "Dateien neu verglichen: %d, davon auf keiner Seite mehr vorhanden (aus der Liste "
     "genommen): %d"},
    {273, "Neu vergleichen abgebrochen, Dateien neu verglichen: %d von %d"},
    {274, "Ebenso weitere Dateien: %d"},
    {290, "Verbindung zu %s fehlgeschlagen: %s"},
    {291,
     "Der Rechnername '%s' beginnt mit \"-\": ssh nähme ihn als Option, er wird nicht "
     "verwendet."},
    {292,
     "Der Benutzername '%s' beginnt mit \"-\": ssh nähme ihn als Option, er wird nicht "
     "verwendet."},
    {293, "In '%s' ist die Portnummer ungültig (erlaubt sind 1 bis 65535)."},
    {294, "In '%s' fehlt der Rechnername."},
    {295,
     "Auf %s läuft %s mit der Protokollversion %d, dieses Programm spricht Version %d.\n"
     "Installieren Sie auf beiden Rechnern dieselbe Version von Dolvanik, oder nennen Sie mit "
     "der Einstellung \"EntferntesProgramm\" (--remote-program) ein passendes Programm auf %s."},
    {296, "Die Gegenstelle auf %s antwortet nicht im Protokoll von Dolvanik: %s"},
    {297, "ein Datenblock von %d Bytes, erlaubt sind höchstens %d"},
    {298, "ein Datenblock der Art %d ist fehlerhaft"},
    {299, "statt der Begrüßung kam \"%s\""},
    {300, "Die Gegenstelle auf %s antwortet seit %d Sekunden nicht; die Verbindung wird beendet."},
    {301, "Die Verbindung zu %s ist abgebrochen: %s"},
    {302, "die Gegenstelle hat die Verbindung beendet"},
    {303, "Die Einstellung \"SshProgramm\" ist ungültig: %s."},
    {304, "Das Programm '%s' (Einstellung \"SshProgramm\") kann nicht gestartet werden: %s"},
    {305, "liegt außerhalb des verglichenen Verzeichnisses"},
    {306, "Das Verzeichnis '%s' auf %s kann nicht gelesen werden: %s"},
    {307, "die Gegenstelle meldet: %s"},
    {340,
     "die übertragenen Daten stimmen nicht mit der Quelldatei überein (SHA-256); die Kopie wurde "
     "verworfen"},
    {360, "Das Manifest '%s' kann nicht gelesen werden: %s"},
    {361, "Das Manifest '%s' ist fehlerhaft, Zeile %d: %s"},
    {362, "Das Manifest '%s' ist fehlerhaft: %s"},
    {363, "die Zeile ist länger als %d Bytes"},
    {364, "der Name '%s' führt aus dem Verzeichnis hinaus oder ist leer"},
    {365, "der Name '%s' steht zweimal im Manifest"},
    {366, "'%s' ist im Manifest zugleich Datei und Verzeichnis"},
    {367, "die Zeile ist keine Zeile einer Prüfsummenliste"},
    {368, "die Prüfsumme ist ungültig"},
    {369, "Eintrag %d: %s"},
    {370, "Inhalt nicht geprüft: %d Dateien"},
    {371, "Zeit nicht geprüft: %d Dateien"},
    {372, "Ein Manifest kann nur gelesen werden: nach '%s' wird nichts kopiert oder verschoben."},
    {373, "die Datei steht nur in einem Manifest"},
    {374,
     "Von welchem Verzeichnis soll das Manifest geschrieben werden?\n\nVerzeichnis 1: %s\n"
     "Verzeichnis 2: %s"},
    {375, "Die Datei '%s' ist kein Manifest (weder mtree noch eine Prüfsummenliste)."},
    {376, "mehr als %d Einträge"},
    {377, "die Datei endet mitten in einer Zeile (abgeschnitten)"},
    {379, "Das Manifest '%s' kann nicht geschrieben werden: %s"},
    {378, "die Angaben von /set, in jeden folgenden Eintrag übernommen, brauchten mehr als %d MB"},
    {390, "Die Datei %s kann nicht auf diesen Rechner geholt werden: %s"},
    {391, "Verbindung zu %s wird aufgebaut ..."},
    // Directory bar buttons and check boxes: prompt, line feed, tool tip.
    {1000, "Verzeichnis 2 (Zielverzeichnis) aus der ComboBox entfernen\nLösche Verzeichnis 2"},
    {1001,
     "Neues Verzeichnis1 (Quellverzeichnis) suchen und in die ComboBox "
     "eintragen\nSuche Verzeichnis 1"},
    {1002,
     "Neues Verzeichnis2 (Zielverzeichnis) suchen und in die ComboBox "
     "eintragen\nSuche Verzeichnis 2"},
    {1003, "Verzeichnis 1 (Quellverzeichnis) aus der ComboBox entfernen\nLösche Verzeichnis 1"},
    {1026, "\nWenn angekreuzt, so werden auch alle Unterverzeichnisse berücksichtigt."},
    {1047,
     "\nWenn angekreuzt, so werden nur die Unterverzeichnisse berücksichtigt, die in "
     "Verzeichnis 1 (Quelle) stehen.\rEs ist auch notwendig, dass Mit Unterverzeichnissen "
     "angekreuzt ist."},
    // The command that swaps the two directories.
    {1120,
     "Schreibt das Manifest eines Verzeichnisses: Name, Größe, Zeit und SHA-256 jeder Datei "
     "(mtree)\nManifest speichern"},
    {1060, "Verzeichnis 1 und Verzeichnis 2 gegeneinander tauschen\nVerzeichnisse tauschen"},
    // The tree of folders in place of the list, and its expanding.
    {1080, "Zeigt das Ergebnis als Baum der Ordner oder als Liste.\nOrdnerbaum ein-/ausschalten"},
    {1081,
     "Klappt die Ordner auf, die Unterschiede enthalten, und alle anderen zu.\nNur Ordner mit "
     "Unterschieden aufklappen"},
    // The commands on the rows of the result list.
    {1090, "Öffnet die beiden Dateien im Vergleichsprogramm"},
    {1091, "Öffnet die Datei aus Verzeichnis 1 mit dem Standardprogramm"},
    {1092, "Öffnet die Datei aus Verzeichnis 2 mit dem Standardprogramm"},
    {1093, "Öffnet beide Dateien mit dem Standardprogramm"},
    {1094, "Öffnet den Ordner, der die Datei in Verzeichnis 1 enthält"},
    {1095, "Öffnet den Ordner, der die Datei in Verzeichnis 2 enthält"},
    {1096, "Kopiert die Namen der ausgewählten Dateien zur Zwischenablage"},
    {1097,
     "Vergleicht die Dateien der ausgewählten Zeilen neu, ohne neuen Vergleich aller "
     "Dateien\nAusgewählte neu vergleichen"},
    // "Ansicht" > "Filterleiste".
    {1070, "Blendet die Filterleiste über der Liste ein oder aus.\nFilterleiste ein-/ausschalten"},
    // Menu and tool bar commands: prompt, line feed, tool tip.
    {32771,
     "Einlesen aller Dateien der beiden Verzeichnisse und vergleichen\nEinlesen der Dateien "
     "und vergleichen"},
    {32772, "Datensätze auswählen und markieren\nDatensätze markieren"},
    {32773,
     "Alle markierten Datensätze von Verzeichnis 1 nach Verzeichnis 2 kopieren ...\nDateien "
     "von Verzeichnis 1 nach Verzeichnis 2 kopieren  ..."},
    {32775,
     "Dateinamen zur Zwischenablage kopieren ...\nDateinamen zur Zwischenablage kopieren ..."},
    {32777, "Einstellung wichtiger Parameter\nParametereinstellung"},
    {32778, "Speichern als CSV-Datei\nSpeichern"},
    {32779, "Blendet die gleichen Dateien (=) aus oder ein.\nNur Unterschiede ein-/ausschalten"},
    {57344, "Dolvanik"},
    {57345, "Bereit"},
    {57606, "Ändert den Drucker und die Druckoptionen.\nDruckereinrichtung"},
    {57607, "Druckt alle Dateien.\nDrucken"},
    {57609, "Zeigt ganze Seiten an.\nSeitenansicht"},
    {57664, "Zeigt Programminformationen und die Versionsnummer an.\nInfo"},
    {57665, "Verläßt die Anwendung\nBeenden"},
    {59392, "Blendet die Symbolleiste ein oder aus.\nSymbolleiste ein-/ausschalten"},
    {59393, "Blendet die Statusleiste ein oder aus.\nStatusleiste ein-/ausschalten"},
};

// The lambda runs as the initializer of a function-local static, so the map is made on the first
// call and only once; C++ makes concurrent first calls wait for that one construction rather than
// build it twice. Later calls only return the reference, and the map is const, so readers share it
// without any locking.
const std::unordered_map<int, std::string>& Table() {
    static const std::unordered_map<int, std::string> table = [] {
        std::unordered_map<int, std::string> made;
        // emplace leaves a key it already holds unchanged, so if an id were listed twice only its
        // first text would be served; each text is copied into a std::string the map owns.
        for (const StringEntry& entry : kEntries) made.emplace(entry.id, entry.text);
        return made;
    }();
    return table;
}

}  // namespace

// Ids in the order kEntries lists them, not sorted, with a repeated id appearing each time it is
// listed: 127 comes after 164, and 246 after 205. Comparing the length of this vector with the
// number of distinct values in it shows whether an id is given twice, which the map alone would
// hide.
std::vector<int> StringIds() {
    std::vector<int> ids;
    // Reads kEntries rather than Table(), so asking for the ids never builds the map.
    for (const StringEntry& entry : kEntries) ids.push_back(entry.id);
    return ids;
}

// Ids absent from the list, such as 132 or 148, give the empty text, and so do StringPrompt and
// StringTip for them; the table formatting in res/format_text.cpp then has an empty format to
// fill.
const std::string& LoadString(int id) {
    // Static so the reference returned for an unknown id outlives this call; a local empty string
    // returned by reference would dangle once the function returned.
    static const std::string empty;
    // Going through Table() rather than a map at namespace scope builds the map on demand, so a
    // lookup made during another file's static initialization does not depend on the order in
    // which files are initialized.
    const auto& table = Table();
    // Average constant-time hash lookup; only the first call pays for building the whole map from
    // the list.
    auto it = table.find(id);
    // The reference points at the string held in the map's node; unordered_map does not move its
    // elements and this map is const, so the reference stays valid until the map is destroyed at
    // exit.
    return it == table.end() ? empty : it->second;
}

// Text up to the first line feed. find gives npos when there is none, and substr(0, npos) takes
// the whole text, so a text without a line feed, like 144, is all prompt. For 1000 the prompt is
// "Verzeichnis 2 (Zielverzeichnis) aus der ComboBox entfernen"; for 1026, which begins with a line
// feed, the prompt is empty.
std::string StringPrompt(int id) {
    // A reference, not a copy: the substring below is the only allocation.
    const std::string& text = LoadString(id);
    // Only '\n' splits the text: the '\r' in 1047 is not a separator and stays inside the tip.
    return text.substr(0, text.find('\n'));
}

// Text after the first line feed, to its end: 1000 gives "Lösche Verzeichnis 2", while 128 gives
// everything after "Dolvanik", its further line feeds included, since only the first one is looked
// for.
std::string StringTip(int id) {
    const std::string& text = LoadString(id);
    auto lf = text.find('\n');
    // No line feed means no tip, an empty string. Otherwise lf indexes a character of the text, so
    // lf + 1 is at most its size and substr cannot throw; a text ending in a line feed gives an
    // empty tip.
    return lf == std::string::npos ? std::string() : text.substr(lf + 1);
}

}  // namespace dolvanik::res
