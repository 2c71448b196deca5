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
wiederherzustellen, wählen Sie sie im Menü Sicherungen des Fensters, oder schließen Sie
den Emulator und kopieren Sie sie über den Spielstand.</translation>
    </message>
    <message>
        <source>Opens the game running in RetroArch instead of a FILE, through RetroArch&apos;s network commands on this computer at PORT (without one, the port in retroarch.cfg, or 55355).</source>
        <translation>Öffnet statt einer DATEI das Spiel, das in RetroArch läuft, über die Netzwerkbefehle von RetroArch auf diesem Rechner am PORT (ohne ihn am Port aus retroarch.cfg, sonst 55355).</translation>
    </message>
    <message>
        <source>PORT</source>
        <extracomment>The name of the running game&apos;s options&apos; value, as in their descriptions.</extracomment>
        <translation>PORT</translation>
    </message>
    <message>
        <source>Opens the running game through the usb2snes server (QUsb2Snes or SNI: an FXPak Pro, an emulator) on this computer at PORT (without one, 23074).</source>
        <translation>Öffnet das laufende Spiel über den usb2snes-Server (QUsb2Snes oder SNI: ein FXPak Pro, ein Emulator) auf diesem Rechner am PORT (ohne ihn 23074).</translation>
    </message>
    <message>
        <source>Opens the game running in an emulator through its emulator network access on this computer at PORT (without one, 48879).</source>
        <translation>Öffnet das Spiel, das in einem Emulator läuft, über dessen Emulator Network Access auf diesem Rechner am PORT (ohne ihn 48879).</translation>
    </message>
    <message>
        <source>Give only one of --retroarch, --usb2snes and --nwa.</source>
        <translation>Geben Sie nur eine von --retroarch, --usb2snes und --nwa an.</translation>
    </message>
    <message>
        <source>Write the port with an equals sign: %1=%2</source>
        <translation>Schreiben Sie den Port mit Gleichheitszeichen: %1=%2</translation>
    </message>
    <message>
        <source>Give a FILE or %1, not both.</source>
        <translation>Geben Sie eine DATEI oder %1 an, nicht beides.</translation>
    </message>
    <message>
        <source>%1 takes a port from 1 to 65535.</source>
        <translation>%1 nimmt einen Port von 1 bis 65535.</translation>
    </message>
    <message>
        <source>(none now: the home folder is not set to an absolute folder, nor XDG_DATA_HOME)</source>
        <translation>(zurzeit keiner: Der persönliche Ordner ist nicht als absoluter Ordner gesetzt, und XDG_DATA_HOME auch nicht)</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <extracomment>A range of file names&apos; endings: &quot;.zs1 to .zs9&quot;.</extracomment>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>A save state to load at start (%1).</source>
        <extracomment>%1 lists the names of the save states.</extracomment>
        <translation>Ein Spielstand, der beim Start geladen wird (%1).</translation>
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
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>All Save States (%1)</source>
        <extracomment>The Load dialog&apos;s file type for every state it opens, chosen at first; %1 stands for its patterns.</extracomment>
        <translation>Alle Spielstände (%1)</translation>
    </message>
    <message>
        <source>bsnes Core States (%1)</source>
        <extracomment>The Load dialog&apos;s file type; %1 stands for its patterns.</extracomment>
        <translation>Spielstände des bsnes-Cores (%1)</translation>
    </message>
    <message>
        <source>Mednafen States (%1)</source>
        <extracomment>The Load dialog&apos;s file type; %1 stands for its patterns.</extracomment>
        <translation>Mednafen-Spielstände (%1)</translation>
    </message>
    <message>
        <source>Mesen-S Core States (%1)</source>
        <extracomment>The Load dialog&apos;s file type; %1 stands for its patterns.</extracomment>
        <translation>Spielstände des Mesen-S-Cores (%1)</translation>
    </message>
    <message>
        <source>RetroArch States (%1)</source>
        <extracomment>The Load dialog&apos;s file type; %1 stands for its patterns.</extracomment>
        <translation>RetroArch-Spielstände (%1)</translation>
    </message>
    <message>
        <source>Snes9x Snapshots (%1)</source>
        <extracomment>The Load dialog&apos;s file type; %1 stands for its patterns.</extracomment>
        <translation>Snes9x-Schnappschüsse (%1)</translation>
    </message>
    <message>
        <source>Snes9x 2005 Core States (%1)</source>
        <extracomment>The Load dialog&apos;s file type; %1 stands for its patterns.</extracomment>
        <translation>Spielstände des Snes9x-2005-Cores (%1)</translation>
    </message>
    <message>
        <source>Zsnes Savestates(%1)</source>
        <extracomment>The Load dialog&apos;s file type; %1 stands for its patterns.</extracomment>
        <translation>ZSNES-Spielstände (%1)</translation>
    </message>
</context>
<context>
    <name>NwaProtocol</name>
    <message>
        <source>The emulator</source>
        <translation>Der Emulator</translation>
    </message>
    <message>
        <source>Start an emulator that offers emulator network access, such as Snes9x or bsnes-plus with NWA, with the game, and turn its network access on.</source>
        <translation>Starten Sie einen Emulator mit Emulator Network Access, etwa Snes9x oder bsnes-plus mit NWA, mit dem Spiel, und schalten Sie seinen Netzwerkzugriff ein.</translation>
    </message>
    <message>
        <source>%1 at port %2, by emulator network access</source>
        <translation>%1 am Port %2, über Emulator Network Access</translation>
    </message>
    <message>
        <source>emulator network access</source>
        <translation>Emulator Network Access</translation>
    </message>
</context>
<context>
    <name>RetroArchProtocol</name>
    <message>
        <source>RetroArch %1 at port %2, by the core&apos;s %3</source>
        <translation>RetroArch %1 am Port %2, über %3 des Cores</translation>
    </message>
</context>
<context>
    <name>Usb2SnesProtocol</name>
    <message>
        <source>The usb2snes server</source>
        <translation>Der usb2snes-Server</translation>
    </message>
    <message>
        <source>Start QUsb2Snes or SNI, with the FXPak Pro connected or the emulator running the game.</source>
        <translation>Starten Sie QUsb2Snes oder SNI, mit angeschlossenem FXPak Pro oder dem Emulator, in dem das Spiel läuft.</translation>
    </message>
    <message>
        <source>%1 through %2 at port %3</source>
        <translation>%1 mit %2 am Port %3</translation>
    </message>
    <message>
        <source>a usb2snes server</source>
        <translation>einen usb2snes-Server</translation>
    </message>
    <message>
        <source>%1 through %2</source>
        <translation>%1 mit %2</translation>
    </message>
    <message>
        <source>%1 at port %2</source>
        <translation>%1 am Port %2</translation>
    </message>
</context>
<context>
    <name>duskvale::BackupsMenu</name>
    <message>
        <source>%1: %2</source>
        <extracomment>A backup in the Backups menu: when it was kept, then the values it holds that differ from the window&apos;s.</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1: does not open as a save state</source>
        <extracomment>A backup in the Backups menu: when it was kept, and that it no longer opens.</extracomment>
        <translation>%1: lässt sich nicht als Spielstand öffnen</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>a field&apos;s name and its value</comment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>%1: as the window shows</source>
        <extracomment>A backup in the Backups menu that holds the values the window shows.</extracomment>
        <translation>%1: wie im Fenster</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message numerus="yes">
        <source>%1: %2 and %n more</source>
        <extracomment>The same, with %n more differing values left out for the width.</extracomment>
        <translation>
            <numerusform>%1: %2 und %n weiterer</numerusform>
            <numerusform>%1: %2 und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Older (%1)</source>
        <extracomment>The submenu of the Backups menu that holds the older backups; %1 how many.</extracomment>
        <translation>Ä&amp;ltere (%1)</translation>
    </message>
</context>
<context>
    <name>duskvale::Messages</name>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>The name of %1 holds bytes that are not UTF-8 text, which the editor cannot pass on to the system. Give the file a new name, then load it again.</source>
        <translation>Der Name von %1 enthält Bytes, die kein UTF-8-Text sind; der Editor kann ihn so nicht an das System weitergeben. Geben Sie der Datei einen neuen Namen und laden Sie sie dann erneut.</translation>
    </message>
    <message>
        <source>%1 could not be found or opened: it may have been moved, renamed or deleted. Pick it again from the emulator&apos;s states folder.</source>
        <translation>%1 wurde nicht gefunden oder ließ sich nicht öffnen: Die Datei wurde vielleicht verschoben, umbenannt oder gelöscht. Wählen Sie sie erneut im Spielstand-Ordner des Emulators aus.</translation>
    </message>
    <message>
        <source>%1 is a folder, not a save state. Choose a save state inside it.</source>
        <translation>%1 ist ein Ordner, kein Spielstand. Wählen Sie einen Spielstand darin aus.</translation>
    </message>
    <message>
        <source>%1 is not an ordinary file (it may be a device or a pipe), so it holds no save state. Pick a file from the emulator&apos;s states folder.</source>
        <translation>%1 ist keine gewöhnliche Datei (vielleicht ein Gerät oder eine Pipe) und enthält daher keinen Spielstand. Wählen Sie eine Datei aus dem Spielstand-Ordner des Emulators.</translation>
    </message>
    <message>
        <source>%1 is empty. If the emulator is still saving into it, wait a moment and load it again; otherwise save the state again in the emulator.</source>
        <translation>%1 ist leer. Falls der Emulator noch hineinspeichert, warten Sie einen Moment und laden Sie die Datei erneut; andernfalls speichern Sie den Spielstand im Emulator noch einmal.</translation>
    </message>
    <message>
        <source>%1 is far larger than any save state, so it is not one. Pick a file from the emulator&apos;s states folder.</source>
        <translation>%1 ist weit größer als jeder Spielstand und daher keiner. Wählen Sie eine Datei aus dem Spielstand-Ordner des Emulators.</translation>
    </message>
    <message>
        <source>%1 kept changing while it was read, perhaps because the emulator is still saving into it. Wait a moment, then load it again.</source>
        <translation>%1 hat sich beim Lesen ständig geändert, vielleicht weil der Emulator noch hineinspeichert. Warten Sie einen Moment und laden Sie die Datei dann erneut.</translation>
    </message>
    <message>
        <source>%1 is a damaged or incomplete %2-compressed file: it may have been cut short while it was written. Save the state again in the emulator.</source>
        <translation>%1 ist eine beschädigte oder unvollständige %2-komprimierte Datei: Sie wurde vielleicht beim Schreiben abgeschnitten. Speichern Sie den Spielstand im Emulator noch einmal.</translation>
    </message>
    <message>
        <source>%1 is not a save state this editor knows. Pick a file from the emulator&apos;s states folder; the editor opens the save states of %2.</source>
        <translation>%1 ist kein Spielstand, den dieser Editor kennt. Wählen Sie eine Datei aus dem Spielstand-Ordner des Emulators; der Editor öffnet die Spielstände von %2.</translation>
    </message>
    <message>
        <source>%1 is the game itself, not a save state. Pick the state, not the game: the file the emulator saved into its states folder.</source>
        <translation>%1 ist das Spiel selbst, kein Spielstand. Wählen Sie den Spielstand, nicht das Spiel: die Datei, die der Emulator in seinen Spielstand-Ordner gespeichert hat.</translation>
    </message>
    <message>
        <source>another %1 version</source>
        <translation>einer anderen %1-Version</translation>
    </message>
    <message>
        <source>another core or core version</source>
        <translation>einem anderen Core oder einer anderen Core-Version</translation>
    </message>
    <message>
        <source>another Mednafen version or module</source>
        <translation>einer anderen Mednafen-Version oder einem anderen Modul</translation>
    </message>
    <message>
        <source>%1 is a %2 state that this editor cannot read safely: it may be cut short, come from %3, or be of another game. Save the state again in the emulator, then load the new file.</source>
        <translation>%1 ist ein %2-Spielstand, den dieser Editor nicht sicher lesen kann: Er ist vielleicht abgeschnitten, stammt aus %3 oder gehört zu einem anderen Spiel. Speichern Sie den Spielstand im Emulator noch einmal und laden Sie dann die neue Datei.</translation>
    </message>
    <message>
        <source>%1 could not be read: you may not have the permission to read it, or the disk may have a problem. Check its permissions, or save the state again in the emulator.</source>
        <translation>%1 konnte nicht gelesen werden: Vielleicht fehlt Ihnen die Berechtigung zum Lesen, oder der Datenträger hat ein Problem. Prüfen Sie die Berechtigungen der Datei oder speichern Sie den Spielstand im Emulator noch einmal.</translation>
    </message>
    <message>
        <source>It is not a save state this editor knows. It opens the save states of %1.</source>
        <translation>Die Datei ist kein Spielstand, den dieser Editor kennt. Er öffnet die Spielstände von %1.</translation>
    </message>
    <message>
        <source>It is %1-compressed, but what it holds is not a save state this editor knows. It opens the save states of %2.</source>
        <translation>Die Datei ist %1-komprimiert, aber ihr Inhalt ist kein Spielstand, den dieser Editor kennt. Er öffnet die Spielstände von %2.</translation>
    </message>
    <message>
        <source>It holds the internal header of a SNES game&apos;s ROM, which names the game “%1”; a save state holds none.</source>
        <translation>Die Datei enthält den internen Header des ROMs eines SNES-Spiels, der das Spiel „%1“ nennt; ein Spielstand enthält keinen.</translation>
    </message>
    <message>
        <source>is put back from a backup</source>
        <translation>wird aus einer Sicherung wiederhergestellt</translation>
    </message>
    <message>
        <source>keeps the game&apos;s memory compressed</source>
        <translation>hält den Speicher des Spiels komprimiert</translation>
    </message>
    <message>
        <source>is %1-compressed</source>
        <translation>ist %1-komprimiert</translation>
    </message>
    <message>
        <source>closing the file afterwards failed: %1</source>
        <translation>das Schließen der Datei danach schlug fehl: %1</translation>
    </message>
    <message>
        <source>the system could not put its folder onto the disk (%1), so a crash now may still bring back the old state.</source>
        <translation>das System konnte ihren Ordner nicht auf den Datenträger schreiben (%1); ein Absturz jetzt könnte daher noch den alten Spielstand zurückbringen.</translation>
    </message>
    <message>
        <source>The backup of %1 kept at %2 could not be read. Nothing was written.</source>
        <translation>Die Sicherung von %1 vom %2 konnte nicht gelesen werden. Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>The backup of %1 kept at %2 no longer opens as a save state, so it is not put back. Nothing was written.</source>
        <translation>Die Sicherung von %1 vom %2 lässt sich nicht mehr als Spielstand öffnen und wird daher nicht wiederhergestellt. Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>%1 could not be read, so nothing was put back.</source>
        <translation>%1 konnte nicht gelesen werden, daher wurde nichts wiederhergestellt.</translation>
    </message>
    <message>
        <source>%1 kept changing while the backup was being put back, so nothing was put back.</source>
        <translation>%1 hat sich ständig geändert, während die Sicherung wiederhergestellt wurde, daher wurde nichts wiederhergestellt.</translation>
    </message>
    <message>
        <source>Put back the backup of %1 kept at %2?

The state as it is now is kept as a backup first, and the values in the window are dropped.</source>
        <translation>Die Sicherung von %1 vom %2 wiederherstellen?

Der Spielstand, wie er jetzt ist, wird zuerst als Sicherung aufbewahrt, und die Werte im Fenster werden verworfen.</translation>
    </message>
    <message>
        <source>Put back the backup of %1 kept at %2?

The state as it is now is kept as a backup first.</source>
        <translation>Die Sicherung von %1 vom %2 wiederherstellen?

Der Spielstand, wie er jetzt ist, wird zuerst als Sicherung aufbewahrt.</translation>
    </message>
    <message>
        <source>The backup was put back, but: %1</source>
        <translation>Die Sicherung wurde wiederhergestellt, aber: %1</translation>
    </message>
    <message>
        <source>The saved file cannot keep the old one&apos;s owner or group; it will belong to you.</source>
        <translation>Die gespeicherte Datei kann Besitzer oder Gruppe der alten nicht behalten; sie wird Ihnen gehören.</translation>
    </message>
    <message>
        <source>The saved file cannot keep the old one&apos;s access list: the people and groups it names lose their access.</source>
        <translation>Die gespeicherte Datei kann die Zugriffsliste der alten nicht behalten: Die darin genannten Personen und Gruppen verlieren ihren Zugriff.</translation>
    </message>
    <message>
        <source>The saved file cannot keep the old one&apos;s permissions.</source>
        <translation>Die gespeicherte Datei kann die Berechtigungen der alten nicht behalten.</translation>
    </message>
    <message>
        <source>Some of the file&apos;s extended attributes cannot be carried over.</source>
        <translation>Einige erweiterte Attribute der Datei können nicht übernommen werden.</translation>
    </message>
    <message>
        <source>%1 is empty. Type a number from %2 to %3.

Nothing was written.</source>
        <translation>Das Feld %1 ist leer. Geben Sie eine Zahl von %2 bis %3 ein.

Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>%1 cannot be saved as “%2”: that is not a number. Type a number from %3 to %4, in digits.

Nothing was written.</source>
        <translation>%1 kann nicht als „%2“ gespeichert werden: Das ist keine Zahl. Geben Sie eine Zahl von %3 bis %4 in Ziffern ein.

Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>%1 cannot be saved as “%2”: it takes numbers from %3 to %4.

Nothing was written.</source>
        <translation>%1 kann nicht als „%2“ gespeichert werden: Das Feld nimmt Zahlen von %3 bis %4.

Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>Choose an entry for %1 (%2 to %3).

Nothing was written.</source>
        <translation>Wählen Sie einen Eintrag für %1 (%2 bis %3).

Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>%1 is a link that leads to no file, or round in a circle, so there is nothing to save into. Nothing was written.</source>
        <translation>%1 ist eine Verknüpfung, die zu keiner Datei führt oder im Kreis läuft; es gibt also nichts, worin gespeichert werden kann. Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>%1 could not be saved. The edited state could not be packed again. Nothing was written.</source>
        <translation>%1 konnte nicht gespeichert werden. Der bearbeitete Spielstand ließ sich nicht wieder packen. Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>%1 could not be saved. The state could not be compressed again. Nothing was written.</source>
        <translation>%1 konnte nicht gespeichert werden. Der Spielstand ließ sich nicht wieder komprimieren. Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>%1 could not be saved. The compressed state did not read back as written. Nothing was written.</source>
        <translation>%1 konnte nicht gespeichert werden. Der komprimierte Spielstand las sich nicht so zurück, wie er geschrieben wurde. Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>%1 could not be saved. The packed state did not read back as edited. Nothing was written.</source>
        <translation>%1 konnte nicht gespeichert werden. Der gepackte Spielstand las sich nicht so zurück, wie er bearbeitet wurde. Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>%1 could not be saved. The file was left as it was, and your values are still in the window.</source>
        <translation>%1 konnte nicht gespeichert werden. Die Datei blieb, wie sie war, und Ihre Werte stehen noch im Fenster.</translation>
    </message>
    <message>
        <source>%1 could not be saved, and putting back the bytes already written failed too: part of the eight values may have been written. Your values are still in the window.</source>
        <translation>%1 konnte nicht gespeichert werden, und auch das Zurückschreiben der schon geschriebenen Bytes schlug fehl: Ein Teil der acht Werte wurde vielleicht geschrieben. Ihre Werte stehen noch im Fenster.</translation>
    </message>
    <message>
        <source>While %1 was being saved, another program (perhaps the emulator) put a new file in its place, so your values did not reach it. They are still in the window: save again to write them.</source>
        <translation>Während %1 gespeichert wurde, hat ein anderes Programm (vielleicht der Emulator) eine neue Datei an ihre Stelle gesetzt; Ihre Werte sind daher nicht darin angekommen. Sie stehen noch im Fenster: Speichern Sie erneut, um sie zu schreiben.</translation>
    </message>
    <message>
        <source>%1 did not read back as saved, so it was put back as it was. Your values are still in the window.</source>
        <translation>%1 las sich nicht so zurück, wie die Datei gespeichert wurde, und wurde daher wieder in den alten Zustand versetzt. Ihre Werte stehen noch im Fenster.</translation>
    </message>
    <message>
        <source>%1 did not read back as saved, and putting it back failed: it may be damaged. Your values are still in the window, and a copy of the state as it was is among the editor&apos;s backups.</source>
        <translation>%1 las sich nicht so zurück, wie die Datei gespeichert wurde, und das Zurücksetzen schlug fehl: Sie ist vielleicht beschädigt. Ihre Werte stehen noch im Fenster, und eine Kopie des Spielstands, wie er war, liegt bei den Sicherungen des Editors.</translation>
    </message>
    <message>
        <source>%1 %2, so Save writes it as a new file and puts it in the old one&apos;s place.

%3

Save it all the same?</source>
        <translation>%1 %2, daher legt Speichern eine neue Datei an und setzt sie an die Stelle der alten.

%3

Trotzdem speichern?</translation>
    </message>
    <message>
        <source>%1 %2, so Save writes it as a new file and puts it in the old one&apos;s place.</source>
        <translation>%1 %2, daher legt Speichern eine neue Datei an und setzt sie an die Stelle der alten.</translation>
    </message>
    <message>
        <source>The file has %1 names (hard links). Only this name will lead to the saved state; the other names keep the state as it was.</source>
        <translation>Die Datei hat %1 Namen (harte Links). Nur dieser Name führt dann zum gespeicherten Spielstand; die anderen Namen behalten den Spielstand, wie er war.</translation>
    </message>
    <message>
        <source>%1 %2, so Save writes it as a new file and puts it in the old one&apos;s place.

%3

(%4)

Save it all the same?</source>
        <translation>%1 %2, daher legt Speichern eine neue Datei an und setzt sie an die Stelle der alten.

%3

(%4)

Trotzdem speichern?</translation>
    </message>
    <message>
        <source>Another program (perhaps the emulator) wrote into %1 while it was being saved, so your values did not reach it, and what that program wrote was left as it is. Your values are still in the window: the next Save asks whether to build on the new state.</source>
        <translation>Ein anderes Programm (vielleicht der Emulator) hat in %1 geschrieben, während die Datei gespeichert wurde; Ihre Werte sind daher nicht darin angekommen, und was das Programm geschrieben hat, blieb unverändert. Ihre Werte stehen noch im Fenster: Das nächste Speichern fragt, ob es auf dem neuen Spielstand aufbauen soll.</translation>
    </message>
    <message>
        <source>%1 was saved, but: %2</source>
        <translation>%1 wurde gespeichert, aber: %2</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>File: %1

%2</source>
        <translation>Datei: %1

%2</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Another program changed or replaced %1, and it cannot be loaded now. %2

The window keeps the values it showed.</source>
        <translation>Ein anderes Programm hat %1 geändert oder ersetzt, und die Datei lässt sich jetzt nicht laden. %2

Das Fenster behält die Werte, die es gezeigt hat.</translation>
    </message>
    <message>
        <source>Put Back</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>%1: %2 (known: 0 to %3)</source>
        <translation>%1: %2 (bekannt: 0 bis %3)</translation>
    </message>
    <message>
        <source>%1: %2 (the game&apos;s range: %3 to %4), shown and saved as %4</source>
        <translation>%1: %2 (Bereich des Spiels: %3 bis %4), angezeigt und gespeichert als %4</translation>
    </message>
    <message>
        <source>It holds values that this editor has no entry for:

%1

These lists show no selection. Save keeps their bytes as stored unless you choose an entry.</source>
        <translation>Der Spielstand enthält Werte, für die dieser Editor keinen Eintrag hat:

%1

Diese Listen zeigen keine Auswahl. Speichern behält ihre Bytes, wie sie gespeichert sind, solange Sie keinen Eintrag wählen.</translation>
    </message>
    <message>
        <source>It holds values beyond the game&apos;s range:

%1

The next Save writes them as shown.</source>
        <translation>Der Spielstand enthält Werte außerhalb des Bereichs des Spiels:

%1

Das nächste Speichern schreibt sie so, wie sie angezeigt werden.</translation>
    </message>
    <message>
        <source>%1 was loaded.

%2</source>
        <translation>%1 wurde geladen.

%2</translation>
    </message>
    <message>
        <source>Drop one save state at a time: the editor shows the values of one file. Of the %1 files dropped, none was loaded.</source>
        <translation>Legen Sie nur einen Spielstand auf einmal ab: Der Editor zeigt die Werte einer Datei. Von den %1 abgelegten Dateien wurde keine geladen.</translation>
    </message>
    <message>
        <source>%1 has changed on disk since it was loaded, perhaps because the emulator saved into it. You had changed none of its values, so nothing was written; the window now shows the file as it is.</source>
        <translation>%1 hat sich auf dem Datenträger geändert, seit die Datei geladen wurde, vielleicht weil der Emulator hineingespeichert hat. Sie hatten keinen ihrer Werte geändert, daher wurde nichts geschrieben; das Fenster zeigt die Datei jetzt so, wie sie ist.</translation>
    </message>
    <message>
        <source>%1 has changed on disk since it was loaded, perhaps because the emulator saved into it.

Reload it and drop your changes, save your changes to %2 into it anyway (its other values stay as the file now holds them), or cancel?</source>
        <translation>%1 hat sich auf dem Datenträger geändert, seit die Datei geladen wurde, vielleicht weil der Emulator hineingespeichert hat.

Neu laden und Ihre Änderungen verwerfen, Ihre Änderungen an %2 trotzdem hineinspeichern (die übrigen Werte bleiben, wie die Datei sie jetzt enthält) oder abbrechen?</translation>
    </message>
    <message>
        <source>No save state is loaded, so there is nothing to save yet. Choose File &gt; Load (Ctrl+O) to open one, or drop it onto this window.</source>
        <translation>Es ist kein Spielstand geladen, daher gibt es noch nichts zu speichern. Wählen Sie Datei &gt; Laden (Strg+O), um einen zu öffnen, oder legen Sie ihn auf diesem Fenster ab.</translation>
    </message>
    <message>
        <source>RetroArch does not answer on this computer at port %1. Start RetroArch with the game, and turn on its network commands: Settings &gt; Network &gt; Network Commands, or network_cmd_enable = &quot;true&quot; in retroarch.cfg.</source>
        <translation>RetroArch antwortet auf diesem Rechner nicht am Port %1. Starten Sie RetroArch mit dem Spiel und schalten Sie seine Netzwerkbefehle ein: Einstellungen &gt; Netzwerk &gt; Netzwerkbefehle, oder network_cmd_enable = &quot;true&quot; in retroarch.cfg.</translation>
    </message>
    <message>
        <source>%1 has them turned off.</source>
        <translation>%1 schaltet sie aus.</translation>
    </message>
    <message>
        <source>The editor could not talk to RetroArch at port %1.</source>
        <translation>Der Editor konnte RetroArch am Port %1 nicht erreichen.</translation>
    </message>
    <message>
        <source>Another account on this computer holds RetroArch&apos;s port %1, so it could read what the editor sends there and answer in RetroArch&apos;s place. The editor sent nothing. Close the program of that account that holds the port, or give RetroArch another port (network_cmd_port in retroarch.cfg), then open the running game again.</source>
        <translation>Ein anderes Konto auf diesem Rechner belegt den Port %1 von RetroArch und könnte lesen, was der Editor dorthin sendet, und an Stelle von RetroArch antworten. Der Editor hat nichts gesendet. Beenden Sie das Programm dieses Kontos, das den Port belegt, oder geben Sie RetroArch einen anderen Port (network_cmd_port in retroarch.cfg) und öffnen Sie dann das laufende Spiel erneut.</translation>
    </message>
    <message>
        <source>RetroArch runs no game. Load Duskvale in RetroArch, then open the running game again.</source>
        <translation>In RetroArch läuft kein Spiel. Laden Sie Duskvale in RetroArch und öffnen Sie dann das laufende Spiel erneut.</translation>
    </message>
    <message>
        <source>RetroArch runs a game of another system (%1), not a Super Nintendo game. Load Duskvale with a Super Nintendo core.</source>
        <translation>In RetroArch läuft ein Spiel eines anderen Systems (%1), kein Super-Nintendo-Spiel. Laden Sie Duskvale mit einem Super-Nintendo-Core.</translation>
    </message>
    <message>
        <source>RetroArch now runs %1, not %2. Nothing was written; open the running game again to see its values.</source>
        <translation>In RetroArch läuft jetzt %1, nicht %2. Nichts wurde geschrieben; öffnen Sie das laufende Spiel erneut, um seine Werte zu sehen.</translation>
    </message>
    <message>
        <source>Nothing was written: %1</source>
        <translation>Nichts wurde geschrieben: %1</translation>
    </message>
    <message>
        <source>Your changes may not all have reached the game: %1</source>
        <translation>Ihre Änderungen haben das Spiel womöglich nicht alle erreicht: %1</translation>
    </message>
    <message>
        <source>RetroArch stopped running %1 just as your changes were sent, so they may not have reached it. Open the running game again to see its values.</source>
        <translation>RetroArch hat %1 genau beim Senden Ihrer Änderungen beendet, sie haben es daher womöglich nicht erreicht. Öffnen Sie das laufende Spiel erneut, um seine Werte zu sehen.</translation>
    </message>
    <message>
        <source>RetroArch stopped running %1 just as your changes were sent: they may have gone into %2 instead. Open the running game again to see its values.</source>
        <translation>RetroArch hat %1 genau beim Senden Ihrer Änderungen beendet: Sie sind womöglich stattdessen in %2 gelangt. Öffnen Sie das laufende Spiel erneut, um seine Werte zu sehen.</translation>
    </message>
    <message>
        <source>RetroArch did not write your changes into %1.</source>
        <translation>RetroArch hat Ihre Änderungen nicht in %1 geschrieben.</translation>
    </message>
    <message>
        <source>%1 holds values that Duskvale never has in play: it may be another game, or Duskvale&apos;s title screen. Writing your changes into it could upset it.

Write them anyway?</source>
        <translation>%1 enthält Werte, die Duskvale im Spiel nie hat: Es kann ein anderes Spiel sein oder der Titelbildschirm von Duskvale. Ihre Änderungen hineinzuschreiben, könnte es durcheinanderbringen.

Trotzdem schreiben?</translation>
    </message>
    <message>
        <source>This editor was installed without its part for running games.</source>
        <translation>Dieser Editor wurde ohne seinen Teil für laufende Spiele installiert.</translation>
    </message>
    <message>
        <source>RetroArch gave an answer the editor does not know.</source>
        <translation>RetroArch gab eine Antwort, die der Editor nicht kennt.</translation>
    </message>
    <message>
        <source>Open Running Game</source>
        <translation>Laufendes Spiel öffnen</translation>
    </message>
    <message>
        <source>The running game can no longer be read. %1

The window keeps the values it showed.</source>
        <translation>Das laufende Spiel kann nicht mehr gelesen werden. %1

Das Fenster behält die Werte, die es zeigte.</translation>
    </message>
    <message>
        <source>It holds values beyond the game&apos;s range:

%1

Save writes only the values you change, and asks first.</source>
        <translation>Das Spiel enthält Werte außerhalb des Bereichs des Spiels:

%1

Speichern schreibt nur die Werte, die Sie ändern, und fragt vorher.</translation>
    </message>
    <message>
        <source>The running game %1 was opened.

%2</source>
        <translation>Das laufende Spiel %1 wurde geöffnet.

%2</translation>
    </message>
    <message>
        <source>%1: written %2, now %3</source>
        <translation>%1: geschrieben %2, jetzt %3</translation>
    </message>
    <message>
        <source>%1 does not hold every value written: the game may have changed them again at once.

%2

The window shows what it holds now.</source>
        <translation>%1 enthält nicht jeden geschriebenen Wert: Das Spiel hat sie womöglich sogleich wieder geändert.

%2

Das Fenster zeigt, was es jetzt enthält.</translation>
    </message>
    <message>
        <source>the state as it was is still beside it as %1 (a hidden file), which could not be removed: %2</source>
        <translation>der Spielstand, wie er war, liegt noch als %1 (eine versteckte Datei) daneben und ließ sich nicht entfernen: %2</translation>
    </message>
    <message>
        <source>%1 could not be saved, and the state as it was could not be given its name back: it is now %2, a hidden file in the same folder. Give it its name again to keep it. Your values are still in the window.</source>
        <translation>%1 konnte nicht gespeichert werden, und der Spielstand, wie er war, bekam seinen Namen nicht zurück: Er heißt jetzt %2, eine versteckte Datei im selben Ordner. Geben Sie ihm seinen Namen wieder, um ihn zu behalten. Ihre Werte stehen noch im Fenster.</translation>
    </message>
    <message>
        <source>QUsb2Snes reaches only the FXPak Pro&apos;s copy of the game&apos;s memory, not the console&apos;s, so your changes would not reach the game, and nothing was written. The window shows and follows the values; to change them, use SNI instead, which writes into the console&apos;s own memory.</source>
        <translation>QUsb2Snes erreicht nur die Kopie des Spielspeichers im FXPak Pro, nicht den der Konsole, daher würden Ihre Änderungen das Spiel nicht erreichen, und nichts wurde geschrieben. Das Fenster zeigt die Werte und folgt ihnen; um sie zu ändern, nehmen Sie stattdessen SNI, das in den Speicher der Konsole selbst schreibt.</translation>
    </message>
    <message>
        <source>%1 does not answer on this computer at port %2. %3</source>
        <translation>%1 antwortet auf diesem Rechner nicht am Port %2. %3</translation>
    </message>
    <message>
        <source>%1 at port %2 could not be reached.</source>
        <translation>%1 am Port %2 war nicht zu erreichen.</translation>
    </message>
    <message>
        <source>%1 is looked for at port %2, which another account on this computer holds too, so it could read what the editor sends there and answer in the server&apos;s place. The editor sent nothing. Close the program of that account that holds the port, then open the running game again.</source>
        <translation>%1 wird am Port %2 gesucht, den auch ein anderes Konto auf diesem Rechner belegt; es könnte lesen, was der Editor dorthin sendet, und an Stelle des Servers antworten. Der Editor hat nichts gesendet. Beenden Sie das Programm dieses Kontos, das den Port belegt, und öffnen Sie dann das laufende Spiel erneut.</translation>
    </message>
    <message>
        <source>%1 offers several devices:
%2
Leave only the one that runs Duskvale, then open the running game again.</source>
        <translation>%1 bietet mehrere Geräte an:
%2
Lassen Sie nur das, auf dem Duskvale läuft, und öffnen Sie dann das laufende Spiel erneut.</translation>
    </message>
    <message>
        <source>%1 runs no game. Start Duskvale, then open the running game again.</source>
        <translation>%1 führt kein Spiel aus. Starten Sie Duskvale und öffnen Sie dann das laufende Spiel erneut.</translation>
    </message>
    <message>
        <source>%1 now runs %2, not %3. Nothing was written; open the running game again to see its values.</source>
        <translation>%1: Jetzt läuft %2, nicht %3. Nichts wurde geschrieben; öffnen Sie das laufende Spiel erneut, um seine Werte zu sehen.</translation>
    </message>
    <message>
        <source>%1 stopped running %2 just as your changes were sent, so they may not have reached it. Open the running game again to see its values.</source>
        <translation>%1 hat %2 genau beim Senden Ihrer Änderungen beendet, sie haben es daher womöglich nicht erreicht. Öffnen Sie das laufende Spiel erneut, um seine Werte zu sehen.</translation>
    </message>
    <message>
        <source>%1 stopped running %2 just as your changes were sent: they may have gone into %3 instead. Open the running game again to see its values.</source>
        <translation>%1 hat %2 genau beim Senden Ihrer Änderungen beendet: Sie sind womöglich stattdessen in %3 gelangt. Öffnen Sie das laufende Spiel erneut, um seine Werte zu sehen.</translation>
    </message>
    <message>
        <source>%1 did not write your changes into %2.</source>
        <translation>%1 hat Ihre Änderungen nicht in %2 geschrieben.</translation>
    </message>
    <message>
        <source>%1 gave an answer the editor does not know.</source>
        <translation>%1 gab eine Antwort, die der Editor nicht kennt.</translation>
    </message>
    <message>
        <source>%1 could not be found, so there is nothing to save into. Nothing was written, and your values are still in the window: save the state in the emulator again, then save here again.</source>
        <translation>%1 wurde nicht gefunden; es gibt also nichts, worin gespeichert werden kann. Es wurde nichts geschrieben, und Ihre Werte stehen noch im Fenster: Speichern Sie den Spielstand im Emulator erneut, dann speichern Sie hier noch einmal.</translation>
    </message>
    <message>
        <source>%1 could not be opened for writing. Nothing was written, and your values are still in the window.

%2</source>
        <translation>%1 ließ sich nicht zum Schreiben öffnen. Es wurde nichts geschrieben, und Ihre Werte stehen noch im Fenster.

%2</translation>
    </message>
    <message>
        <source>Check that you may write it and that no other program holds it open, then save again.</source>
        <translation>Prüfen Sie, ob Sie die Datei schreiben dürfen und ob kein anderes Programm sie offen hält, dann speichern Sie erneut.</translation>
    </message>
    <message>
        <source>%1 could not be saved: no new file could be made in its folder. Nothing was written, and your values are still in the window.

%2</source>
        <translation>%1 konnte nicht gespeichert werden: In ihrem Ordner ließ sich keine neue Datei anlegen. Es wurde nichts geschrieben, und Ihre Werte stehen noch im Fenster.

%2</translation>
    </message>
    <message>
        <source>Check that you may write its folder and that the disk has room, then save again.</source>
        <translation>Prüfen Sie, ob Sie in ihren Ordner schreiben dürfen und ob auf dem Datenträger Platz ist, dann speichern Sie erneut.</translation>
    </message>
    <message>
        <source>The file is read-only. Clear Read-only in its Properties, then save again.</source>
        <translation>Die Datei ist schreibgeschützt. Entfernen Sie in ihren Eigenschaften den Haken bei „Schreibgeschützt“, dann speichern Sie erneut.</translation>
    </message>
    <message>
        <source>The file is read-only. Make it writable, for example with this command in a terminal, then save again:

chmod u+w %1</source>
        <translation>Die Datei ist schreibgeschützt. Machen Sie sie beschreibbar, zum Beispiel mit diesem Befehl in einem Terminal, dann speichern Sie erneut:

chmod u+w %1</translation>
    </message>
    <message>
        <source>The file belongs to another user, who alone may write it. Copy it into a folder of yours and load the copy, or have it made yours, for example with this command in a terminal, then save again:

sudo chown &quot;$USER&quot; %1</source>
        <translation>Die Datei gehört einem anderen Benutzer, der allein sie schreiben darf. Kopieren Sie sie in einen Ihrer Ordner und laden Sie die Kopie, oder lassen Sie sie sich übertragen, zum Beispiel mit diesem Befehl in einem Terminal, dann speichern Sie erneut:

sudo chown &quot;$USER&quot; %1</translation>
    </message>
    <message>
        <source>This state is saved as a new file put in the old one&apos;s place, and you may not make files in its folder %1. Allow yourself to write the folder, or copy the state into a folder of yours and load the copy, then save again.</source>
        <translation>Dieser Spielstand wird als neue Datei an die Stelle der alten gesetzt, und in seinem Ordner %1 dürfen Sie keine Dateien anlegen. Geben Sie sich Schreibrechte für den Ordner, oder kopieren Sie den Spielstand in einen Ihrer Ordner und laden Sie die Kopie, dann speichern Sie erneut.</translation>
    </message>
    <message>
        <source>This state is saved as a new file put in the old one&apos;s place, and you may not make files in its folder. Make the folder writable, for example with this command in a terminal, or copy the state into a folder of yours and load the copy, then save again:

chmod u+w %1</source>
        <translation>Dieser Spielstand wird als neue Datei an die Stelle der alten gesetzt, und in seinem Ordner dürfen Sie keine Dateien anlegen. Machen Sie den Ordner beschreibbar, zum Beispiel mit diesem Befehl in einem Terminal, oder kopieren Sie den Spielstand in einen Ihrer Ordner und laden Sie die Kopie, dann speichern Sie erneut:

chmod u+w %1</translation>
    </message>
    <message>
        <source>The disk is full. Make room on it, for example by deleting files you no longer need, then save again.</source>
        <translation>Der Datenträger ist voll. Schaffen Sie Platz, zum Beispiel indem Sie Dateien löschen, die Sie nicht mehr brauchen, dann speichern Sie erneut.</translation>
    </message>
    <message>
        <source>The file is no longer there: it may have been moved, renamed or deleted. Save the state in the emulator again, then save here again: the editor then asks before it writes your changes into the new file.</source>
        <translation>Die Datei ist nicht mehr da: Sie wurde vielleicht verschoben, umbenannt oder gelöscht. Speichern Sie den Spielstand im Emulator erneut, dann speichern Sie hier noch einmal: Der Editor fragt dann, bevor er Ihre Änderungen in die neue Datei schreibt.</translation>
    </message>
    <message>
        <source>“%1”</source>
        <extracomment>A name as the messages quote it, in the quotation marks of the language.</extracomment>
        <translation>„%1“</translation>
    </message>
    <message>
        <source>These values cannot be saved:

%1

Nothing was written.</source>
        <translation>Diese Werte können nicht gespeichert werden:

%1

Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>A value in the window cannot be saved.

Nothing was written.</source>
        <translation>Ein Wert im Fenster kann nicht gespeichert werden.

Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>A value in the window cannot be saved.</source>
        <extracomment>A line of the list of values that cannot be saved, for a value the editor cannot name.</extracomment>
        <translation>Ein Wert im Fenster kann nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>%1 is empty: type a number from %2 to %3.</source>
        <extracomment>A line of the list of values that cannot be saved.</extracomment>
        <translation>Das Feld %1 ist leer: Geben Sie eine Zahl von %2 bis %3 ein.</translation>
    </message>
    <message>
        <source>%1 holds %2, which is not a number: type a number from %3 to %4.</source>
        <translation>Das Feld %1 enthält %2, und das ist keine Zahl: Geben Sie eine Zahl von %3 bis %4 ein.</translation>
    </message>
    <message>
        <source>%1 holds %2: it takes numbers from %3 to %4.</source>
        <translation>Das Feld %1 enthält %2: Es nimmt Zahlen von %3 bis %4.</translation>
    </message>
    <message>
        <source>%1 has no entry chosen: choose one (%2 to %3).</source>
        <translation>Im Feld %1 ist nichts gewählt: Wählen Sie einen Eintrag (%2 bis %3).</translation>
    </message>
    <message>
        <source>RetroArch no longer answers at port %1: it may have quit, or closed the game. Start it again with the game, then open the running game again.</source>
        <translation>RetroArch antwortet nicht mehr an Port %1: Es wurde vielleicht beendet oder hat das Spiel geschlossen. Starten Sie es wieder mit dem Spiel, dann öffnen Sie das laufende Spiel erneut.</translation>
    </message>
    <message>
        <source>RetroArch runs %1 with a core that shows none of the game&apos;s memory, so its values cannot be read or changed while it plays. Save a state in RetroArch and load that file here instead, or run the game with another core, such as bsnes-mercury, Snes9x or Mesen-S.</source>
        <translation>RetroArch führt %1 mit einem Core aus, der nichts vom Speicher des Spiels zeigt, daher können seine Werte während des Spiels weder gelesen noch geändert werden. Speichern Sie in RetroArch einen Spielstand und laden Sie stattdessen diese Datei hier, oder spielen Sie mit einem anderen Core, etwa bsnes-mercury, Snes9x oder Mesen-S.</translation>
    </message>
    <message>
        <source>You have changed values of %1 that are not saved. The running game&apos;s values take their place in the window.

Open the running game and drop your changes? To keep them, cancel and save first.</source>
        <translation>Sie haben Werte von %1 geändert, die nicht gespeichert sind. Die Werte des laufenden Spiels treten im Fenster an ihre Stelle.

Das laufende Spiel öffnen und Ihre Änderungen verwerfen? Um sie zu behalten, brechen Sie ab und speichern Sie zuerst.</translation>
    </message>
    <message>
        <source>A copy of %1 as it is now could not be kept before saving: %2

Save it without that copy?</source>
        <translation>Eine Kopie von %1, wie die Datei jetzt ist, konnte vor dem Speichern nicht behalten werden: %2

Ohne diese Kopie speichern?</translation>
    </message>
    <message>
        <source>there is no folder for backups, as your home folder is not set or does not exist.</source>
        <translation>Es gibt keinen Ordner für Sicherungen, da Ihr persönlicher Ordner nicht gesetzt ist oder nicht existiert.</translation>
    </message>
    <message>
        <source>the folder of the backups cannot be used: it must be a folder of yours that no one else may write (Show Details says what is wrong with it).</source>
        <translation>Der Ordner der Sicherungen kann nicht benutzt werden: Er muss ein Ordner von Ihnen sein, in den niemand sonst schreiben darf („Details einblenden …“ sagt, was mit ihm nicht stimmt).</translation>
    </message>
    <message>
        <source>the disk that holds the backups is full.</source>
        <translation>Der Datenträger mit den Sicherungen ist voll.</translation>
    </message>
    <message>
        <source>the copy could not be written into the folder of the backups (Show Details says why).</source>
        <translation>Die Kopie ließ sich nicht in den Ordner der Sicherungen schreiben („Details einblenden …“ sagt, warum).</translation>
    </message>
    <message>
        <source>Something answers at port %1 on this computer, but not as RetroArch does: another program may be using the port. Close that program, or give RetroArch another port (network_cmd_port in retroarch.cfg), then open the running game again.</source>
        <translation>An Port %1 dieses Computers antwortet etwas, aber nicht so wie RetroArch: Vielleicht benutzt ein anderes Programm den Port. Schließen Sie dieses Programm, oder geben Sie RetroArch einen anderen Port (network_cmd_port in retroarch.cfg), dann öffnen Sie das laufende Spiel erneut.</translation>
    </message>
    <message>
        <source>%1 is %2-compressed and unpacks to far more than any save state holds, so it is not one. Pick a file from the emulator&apos;s states folder.</source>
        <translation>%1 ist %2-komprimiert und entpackt sich zu weit mehr, als ein Spielstand enthält, und ist daher keiner. Wählen Sie eine Datei aus dem Spielstand-Ordner des Emulators.</translation>
    </message>
    <message>
        <source>%1 could not be saved: read again to be written, it no longer opens as a save state (Show Details says why). Nothing was written, and your values are still in the window. If the emulator is saving into it, wait a moment and save again; otherwise save the state in the emulator again, then save here again.</source>
        <translation>%1 konnte nicht gespeichert werden: Zum Schreiben erneut gelesen, lässt sich die Datei nicht mehr als Spielstand öffnen („Details einblenden …“ sagt, warum). Es wurde nichts geschrieben, und Ihre Werte stehen noch im Fenster. Wenn der Emulator gerade in sie speichert, warten Sie einen Moment und speichern Sie erneut; sonst speichern Sie den Spielstand im Emulator erneut, dann speichern Sie hier noch einmal.</translation>
    </message>
    <message>
        <source>%1 %2 %3</source>
        <extracomment>When a backup was kept: %1 the date, %2 the time, %3 the time zone, as the system names them.</extracomment>
        <translation>%1 %2 %3</translation>
    </message>
    <message>
        <source>Running Game</source>
        <translation>Laufendes Spiel</translation>
    </message>
    <message>
        <source>%1 offers no device. Connect the FXPak Pro, or start the emulator with Duskvale, then open the running game again.</source>
        <translation>%1 bietet kein Gerät an. Schließen Sie das FXPak Pro an oder starten Sie den Emulator mit Duskvale, und öffnen Sie dann das laufende Spiel erneut.</translation>
    </message>
    <message>
        <source>The %1 shows its menu: no game runs on it. Start Duskvale on the console, then open the running game again.</source>
        <translation>Das %1 zeigt sein Menü: Darauf läuft kein Spiel. Starten Sie Duskvale auf der Konsole und öffnen Sie dann das laufende Spiel erneut.</translation>
    </message>
    <message>
        <source>%1 offers several devices. Which one runs Duskvale?</source>
        <translation>%1 bietet mehrere Geräte an. Auf welchem läuft Duskvale?</translation>
    </message>
    <message>
        <source>The usb2snes server</source>
        <translation>Der usb2snes-Server</translation>
    </message>
    <message>
        <source>the running game</source>
        <extracomment>What a running game is called where its server gives no name.</extracomment>
        <translation>das laufende Spiel</translation>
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
        <source>A number from %1 to %2</source>
        <translation>Eine Zahl von %1 bis %2</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>%1, running in %2</source>
        <translation>%1, läuft in %2</translation>
    </message>
    <message>
        <source>[*]%1 – %2</source>
        <extracomment>The window&apos;s title with a file loaded: [*] is where Qt shows * while the window holds edits, %1 the file&apos;s name, %2 the editor&apos;s name. Keep [*] first and the file&apos;s name before the editor&apos;s, as a window manager cuts a long title in its middle.</extracomment>
        <translation>[*]%1 – %2</translation>
    </message>
    <message>
        <source>[*]%1 – %2 – %3</source>
        <extracomment>The window&apos;s title with a running game: [*] as above, %1 the game&apos;s name, %2 the short word for the running game (&quot;live&quot;), %3 the editor&apos;s name.</extracomment>
        <translation>[*]%1 – %2 – %3</translation>
    </message>
    <message>
        <source>live</source>
        <extracomment>In the window&apos;s title: the values are the running game&apos;s, not a file&apos;s.</extracomment>
        <translation>live</translation>
    </message>
    <message>
        <source>live via %1</source>
        <extracomment>In the window&apos;s title: the running game&apos;s, reached through %1 (usb2snes, NWA).</extracomment>
        <translation>live über %1</translation>
    </message>
    <message>
        <source>&amp;Put Back</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>The running game has no backups</source>
        <translation>Vom laufenden Spiel gibt es keine Sicherungen</translation>
    </message>
    <message>
        <source>The editor keeps backups of save-state files, before it first writes one in a run. Into the running game it writes only the values you change; save a state in the emulator to keep a copy of the game.</source>
        <translation>Der Editor sichert Spielstanddateien, bevor er zum ersten Mal in einem Lauf in sie schreibt. In das laufende Spiel schreibt er nur die Werte, die Sie ändern; speichern Sie einen Spielstand im Emulator, um eine Kopie des Spiels zu behalten.</translation>
    </message>
    <message>
        <source>The backups cannot be read</source>
        <translation>Die Sicherungen können nicht gelesen werden</translation>
    </message>
    <message>
        <source>&amp;Running Game</source>
        <translation>&amp;Laufendes Spiel</translation>
    </message>
    <message>
        <source>In &amp;RetroArch</source>
        <translation>In &amp;RetroArch</translation>
    </message>
    <message>
        <source>Through a &amp;usb2snes Server (FXPak Pro, QUsb2Snes, SNI)</source>
        <translation>Mit einem &amp;usb2snes-Server (FXPak Pro, QUsb2Snes, SNI)</translation>
    </message>
    <message>
        <source>Through &amp;Emulator Network Access</source>
        <translation>Mit &amp;Emulator Network Access</translation>
    </message>
    <message>
        <source>&amp;Open Running Game</source>
        <translation>Laufendes Spiel ö&amp;ffnen</translation>
    </message>
</context>
</TS>
