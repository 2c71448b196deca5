<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>About</name>
    <message>
        <source>About Duskvale Tarn</source>
        <translation>Über Duskvale Tarn</translation>
    </message>
    <message>
        <source>Offsets: </source>
        <extracomment>Followed by the names credited for the field positions.</extracomment>
        <translation>Offsets: </translation>
    </message>
    <message>
        <source>Bugtest: </source>
        <extracomment>Followed by the name of who tested the editor.</extracomment>
        <translation>Getestet von: </translation>
    </message>
    <message>
        <source>Check our site for the source code </source>
        <extracomment>Three lines of one sentence, broken where the box breaks them.</extracomment>
        <translation>Auf unserer Website gibt es den Quellcode </translation>
    </message>
    <message>
        <source>of this program as well as more editors</source>
        <translation>dieses Programms sowie weitere Editoren,</translation>
    </message>
    <message>
        <source>tutorials, utilities and code.</source>
        <translation>Anleitungen, Werkzeuge und Code.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Edits the values in Duskvale save states of ZSNES, Snes9x, RetroArch, Mednafen, bsnes and Mesen-S.</source>
        <translation>Bearbeitet die Werte in Duskvale-Spielständen von ZSNES, Snes9x, RetroArch, Mednafen, bsnes und Mesen-S.</translation>
    </message>
    <message>
        <source>FILE</source>
        <extracomment>The name of the command line's file argument, as in the usage line.</extracomment>
        <translation>DATEI</translation>
    </message>
    <message>
        <source>A save state to load at start (.zst, .zs1 to .zs9, .000 to .009, .s9x, .state, .mc0 to .mc9, .mca, .bst, .mss, ...).</source>
        <translation>Ein Spielstand, der beim Start geladen wird (.zst, .zs1 bis .zs9, .000 bis .009, .s9x, .state, .mc0 bis .mc9, .mca, .bst, .mss, ...).</translation>
    </message>
    <message>
        <source>Give at most one FILE.</source>
        <translation>Geben Sie höchstens eine DATEI an.</translation>
    </message>
    <message>
        <source>Before it first writes a state in a run, it keeps a copy of the state as it was,
the newest %1 of each state, in a folder named after the state&apos;s file in
  %2
Each copy is named by the time (UTC) it was kept. To put one back, choose it in
the window&apos;s Backups menu, or close the emulator and copy it over the state.</source>
        <translation>Bevor der Editor in einem Lauf zum ersten Mal in einen Spielstand schreibt, behält er
eine Kopie davon, wie er war, die neuesten %1 jedes Spielstands, in einem Ordner,
der nach der Datei des Spielstands benannt ist, in
  %2
Jede Kopie ist nach der Zeit (UTC) benannt, zu der sie behalten wurde. Um eine
zurückzulegen, wählen Sie sie im Menü Sicherungen des Fensters, oder schließen Sie
den Emulator und kopieren Sie sie über den Spielstand.</translation>
    </message>
    <message>
        <source>(none now: %1)</source>
        <translation>(zurzeit keiner: %1)</translation>
    </message>
</context>
<context>
    <name>FieldMap</name>
    <message>
        <source>0-Nothing</source>
        <translation>0-Nichts</translation>
    </message>
    <message>
        <source>1-Knife</source>
        <translation>1-Messer</translation>
    </message>
    <message>
        <source>2-Axe</source>
        <translation>2-Axt</translation>
    </message>
    <message>
        <source>3-Holy Water</source>
        <translation>3-Weihw.</translation>
    </message>
    <message>
        <source>4-Cross</source>
        <translation>4-Kreuz</translation>
    </message>
    <message>
        <source>5-Clock</source>
        <translation>5-Stoppuhr</translation>
    </message>
    <message>
        <source>0-One</source>
        <translation>0-Eins</translation>
    </message>
    <message>
        <source>1-Two</source>
        <translation>1-Zwei</translation>
    </message>
    <message>
        <source>2-Three</source>
        <translation>2-Drei</translation>
    </message>
    <message>
        <source>0-Normal</source>
        <translation>0-Normal</translation>
    </message>
    <message>
        <source>1-Chain S</source>
        <translation>1-Kette K</translation>
    </message>
    <message>
        <source>2-Chain L</source>
        <translation>2-Kette L</translation>
    </message>
    <message>
        <source>0-1 bar left</source>
        <translation>0-1 Balken</translation>
    </message>
    <message>
        <source>1-4 bars left</source>
        <translation>1-4 Balken</translation>
    </message>
    <message>
        <source>2-8 bars left</source>
        <translation>2-8 Balken</translation>
    </message>
    <message>
        <source>3-12 bars left</source>
        <translation>3-12 Balken</translation>
    </message>
    <message>
        <source>4-Full</source>
        <translation>4-Voll</translation>
    </message>
    <message>
        <source>Lives:</source>
        <translation>Leben:</translation>
    </message>
    <message>
        <source>Lives</source>
        <translation>Leben</translation>
    </message>
    <message>
        <source>Hearts:</source>
        <translation>Herzen:</translation>
    </message>
    <message>
        <source>Hearts</source>
        <translation>Herzen</translation>
    </message>
    <message>
        <source>Weapon:</source>
        <translation>Waffe:</translation>
    </message>
    <message>
        <source>Weapon</source>
        <translation>Waffe</translation>
    </message>
    <message>
        <source>Health:</source>
        <translation>Kraft:</translation>
    </message>
    <message>
        <source>Health</source>
        <translation>Kraft</translation>
    </message>
    <message>
        <source>Can throw:</source>
        <translation>Würfe:</translation>
    </message>
    <message>
        <source>Can throw</source>
        <translation>Würfe</translation>
    </message>
    <message>
        <source>Whip Type:</source>
        <translation>Peitsche:</translation>
    </message>
    <message>
        <source>Whip Type</source>
        <translation>Peitsche</translation>
    </message>
    <message>
        <source>Current Stage:</source>
        <translation>Aktuelles Level:</translation>
    </message>
    <message>
        <source>Current Stage</source>
        <translation>Aktuelles Level</translation>
    </message>
    <message>
        <source>Enemy Health:</source>
        <translation>Gegnerkraft:</translation>
    </message>
    <message>
        <source>Enemy Health</source>
        <translation>Gegnerkraft</translation>
    </message>
</context>
<context>
    <name>LoadDialog</name>
    <message>
        <source>Zsnes Savestates(*.zs*)</source>
        <extracomment>The Load dialog's file types. Keep the patterns in brackets as they are.</extracomment>
        <translation>ZSNES-Spielstände (*.zs*)</translation>
    </message>
    <message>
        <source>Snes9x Snapshots (*.00[0-9] *.s9x)</source>
        <translation>Snes9x-Schnappschüsse (*.00[0-9] *.s9x)</translation>
    </message>
    <message>
        <source>RetroArch States (*.state *.state[0-9] *.state.auto)</source>
        <translation>RetroArch-Spielstände (*.state *.state[0-9] *.state.auto)</translation>
    </message>
    <message>
        <source>Mednafen States (*.mc[0-9] *.mca)</source>
        <translation>Mednafen-Spielstände (*.mc[0-9] *.mca)</translation>
    </message>
    <message>
        <source>bsnes Core States (*.bst)</source>
        <translation>Spielstände des bsnes-Cores (*.bst)</translation>
    </message>
    <message>
        <source>Mesen-S Core States (*.mss)</source>
        <translation>Spielstände des Mesen-S-Cores (*.mss)</translation>
    </message>
    <message>
        <source>Snes9x 2005 Core States (*.bin)</source>
        <translation>Spielstände des Snes9x-2005-Cores (*.bin)</translation>
    </message>
    <message>
        <source>All Save States (*.zs* *.00[0-9] *.s9x *.state *.state[0-9] *.state.auto *.mc[0-9] *.mca *.bst *.mss *.bin)</source>
        <extracomment>The Load dialog's file type for every state it opens, chosen at first. Keep the patterns in brackets as they are.</extracomment>
        <translation>Alle Spielstände (*.zs* *.00[0-9] *.s9x *.state *.state[0-9] *.state.auto *.mc[0-9] *.mca *.bst *.mss *.bin)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
</context>
<context>
    <name>frmEditor</name>
    <message>
        <source>Health bar</source>
        <translation>Kraftanzeige</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Load</source>
        <translation>&amp;Laden</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>Drop one save state at a time: the editor shows the values of one file. Of the %1 files dropped, none was loaded.</source>
        <translation>Legen Sie nur einen Spielstand auf einmal ab: Der Editor zeigt die Werte einer Datei. Von den %1 abgelegten Dateien wurde keine geladen.</translation>
    </message>
    <message>
        <source>%1[*] – %2</source>
        <extracomment>The window's title once a file is loaded: the file's name, the mark [*] that Qt shows as * while the window holds edits, and the editor's name.</extracomment>
        <translation>%1[*] – %2</translation>
    </message>
    <message>
        <source>%1 save state
%2</source>
        <extracomment>The tooltip of the window's backdrop: the emulator's name, then the file's full name.</extracomment>
        <translation>%1-Spielstand
%2</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation>&amp;Neu laden</translation>
    </message>
    <message>
        <source>&amp;Save Anyway</source>
        <translation>&amp;Trotzdem speichern</translation>
    </message>
    <message>
        <source>Duskvale Save State Editor v1.0</source>
        <translation>Duskvale-Spielstand-Editor v1.0</translation>
    </message>
    <message>
        <source>&amp;Backups</source>
        <translation>&amp;Sicherungen</translation>
    </message>
    <message>
        <source>No state is loaded</source>
        <translation>Kein Spielstand geladen</translation>
    </message>
    <message>
        <source>No backups of this state yet</source>
        <translation>Noch keine Sicherungen dieses Spielstands</translation>
    </message>
    <message>
        <source>The backups cannot be read: %1</source>
        <translation>Die Sicherungen können nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>%1: does not open as a save state</source>
        <extracomment>A backup in the Backups menu: when it was kept, and that it is no save state the editor opens.</extracomment>
        <translation>%1: lässt sich nicht als Spielstand öffnen</translation>
    </message>
    <message>
        <source>A number from %1 to %2</source>
        <translation>Eine Zahl von %1 bis %2</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>No save state is loaded, so there is nothing to save yet. Choose File &gt; Load (Ctrl+O) to open one, or drop it onto this window.</source>
        <translation>Es ist kein Spielstand geladen, daher gibt es noch nichts zu speichern. Wählen Sie Datei &gt; Laden (Strg+O), um einen zu öffnen, oder legen Sie ihn auf diesem Fenster ab.</translation>
    </message>
</context>
</TS>
