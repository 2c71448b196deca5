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
        <extracomment>The name of the command line&apos;s file argument, as in the usage line.</extracomment>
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
        <extracomment>The Load dialog&apos;s file types. Keep the patterns in brackets as they are.</extracomment>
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
        <translation>Alle Spielstände (*.zs* *.00[0-9] *.s9x *.state *.state[0-9] *.state.auto *.mc[0-9] *.mca *.bst *.mss *.bin)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>duskvale::Messages</name>
    <message>
        <source>%1 and %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The name of %1 holds bytes that are not UTF-8 text, which the editor cannot pass on to the system. Give the file a new name, then load it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be found or opened: it may have been moved, renamed or deleted. Pick it again from the emulator&apos;s states folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a folder, not a save state. Choose a save state inside it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not an ordinary file (it may be a device or a pipe), so it holds no save state. Pick a file from the emulator&apos;s states folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is empty. If the emulator is still saving into it, wait a moment and load it again; otherwise save the state again in the emulator.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is far larger than any save state, so it is not one. Pick a file from the emulator&apos;s states folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 kept changing while it was read, perhaps because the emulator is still saving into it. Wait a moment, then load it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a damaged or incomplete %2-compressed file: it may have been cut short while it was written. Save the state again in the emulator.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a save state this editor knows. Pick a file from the emulator&apos;s states folder; the editor opens the save states of %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is the game itself, not a save state. Pick the state, not the game: the file the emulator saved into its states folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another %1 version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another core or core version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another Mednafen version or module</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a %2 state that this editor cannot read safely: it may be cut short, come from %3, or be of another game. Save the state again in the emulator, then load the new file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be read: you may not have the permission to read it, or the disk may have a problem. Check its permissions, or save the state again in the emulator.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is not a save state this editor knows. It opens the save states of %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is %1-compressed, but what it holds is not a save state this editor knows. It opens the save states of %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It holds the internal header of a SNES game&apos;s ROM, which names the game “%1”; a save state holds none.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is put back from a backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>keeps the game&apos;s memory compressed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is %1-compressed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>closing the file afterwards failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the system could not put its folder onto the disk (%1), so a crash now may still bring back the old state.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup of %1 kept at %2 could not be read. Nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup of %1 kept at %2 no longer opens as a save state, so it is not put back. Nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be read, so nothing was put back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 kept changing while the backup was being put back, so nothing was put back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put back the backup of %1 kept at %2?

The state as it is now is kept as a backup first, and the values in the window are dropped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put back the backup of %1 kept at %2?

The state as it is now is kept as a backup first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup was put back, but: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The saved file cannot keep the old one&apos;s owner or group; it will belong to you.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The saved file cannot keep the old one&apos;s access list: the people and groups it names lose their access.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The saved file cannot keep the old one&apos;s permissions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some of the file&apos;s extended attributes cannot be carried over.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is empty. Type a number from %2 to %3.

Nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be saved as “%2”: that is not a number. Type a number from %3 to %4, in digits.

Nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be saved as “%2”: it takes numbers from %3 to %4.

Nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose an entry for %1 (%2 to %3).

Nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a link that leads to no file, or round in a circle, so there is nothing to save into. Nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be found, so there is nothing to save into. Nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be saved. Nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be saved. The edited state could not be packed again. Nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be saved. The state could not be compressed again. Nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be saved. The compressed state did not read back as written. Nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be saved. The packed state did not read back as edited. Nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be opened for writing. Nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be saved. The file was left as it was, and your values are still in the window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be saved, and putting back the bytes already written failed too: part of the eight values may have been written. Your values are still in the window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>While %1 was being saved, another program (perhaps the emulator) put a new file in its place, so your values did not reach it. They are still in the window: save again to write them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 did not read back as saved, so it was put back as it was. Your values are still in the window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 did not read back as saved, and putting it back failed: it may be damaged. Your values are still in the window, and a copy of the state as it was is among the editor&apos;s backups.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be saved: no new file could be made in its folder. Nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has changed on disk since it was loaded, perhaps because the emulator saved into it.

Reload it and drop your edits, save your eight values into it anyway, or cancel?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A copy of %1 as it is now could not be kept before saving (%2).

Save it without that copy?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2, so Save writes it as a new file and puts it in the old one&apos;s place.

%3

Save it all the same?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file has %1 names (hard links). Only this name will lead to the saved state; the other names keep the state as it was.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2, so Save writes it as a new file and puts it in the old one&apos;s place.

%3

(%4)

Save it all the same?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another program (perhaps the emulator) wrote into %1 while it was being saved, so your values did not reach it, and what that program wrote was left as it is. Your values are still in the window: the next Save asks whether to build on the new state.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was saved, but: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load</source>
        <translation type="unfinished">Laden</translation>
    </message>
    <message>
        <source>File: %1

%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished">Speichern</translation>
    </message>
    <message>
        <source>Another program changed or replaced %1, and it cannot be loaded now. %2

The window keeps the values it showed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 (known: 0 to %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 (the game&apos;s range: %3 to %4), shown and saved as %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It holds values that this editor has no entry for:

%1

These lists show no selection. Save keeps their bytes as stored unless you choose an entry.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It holds values beyond the game&apos;s range:

%1

The next Save writes them as shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was loaded.

%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drop one save state at a time: the editor shows the values of one file. Of the %1 files dropped, none was loaded.</source>
        <translation type="unfinished">Legen Sie nur einen Spielstand auf einmal ab: Der Editor zeigt die Werte einer Datei. Von den %1 abgelegten Dateien wurde keine geladen.</translation>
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
        <source>%1[*] – %2</source>
        <extracomment>The window&apos;s title once a file is loaded: the file&apos;s name, the mark [*] that Qt shows as * while the window holds edits, and the editor&apos;s name.</extracomment>
        <translation>%1[*] – %2</translation>
    </message>
    <message>
        <source>%1 save state
%2</source>
        <extracomment>The tooltip of the window&apos;s backdrop: the emulator&apos;s name, then the file&apos;s full name.</extracomment>
        <translation>%1-Spielstand
%2</translation>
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
</context>
</TS>
