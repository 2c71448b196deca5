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
    <message>
        <source>Opens the game running in RetroArch instead of a FILE, through RetroArch&apos;s network commands on this computer at PORT (without one, the port in retroarch.cfg, or 55355).</source>
        <translation>Öffnet statt einer DATEI das Spiel, das in RetroArch läuft, über die Netzwerkbefehle von RetroArch auf diesem Rechner am PORT (ohne ihn am Port aus retroarch.cfg, sonst 55355).</translation>
    </message>
    <message>
        <source>PORT</source>
        <extracomment>The name of --retroarch&apos;s value, as in the option&apos;s description.</extracomment>
        <translation>PORT</translation>
    </message>
    <message>
        <source>Give a FILE or --retroarch, not both.</source>
        <translation>Geben Sie eine DATEI oder --retroarch an, nicht beides.</translation>
    </message>
    <message>
        <source>--retroarch takes a port from 1 to 65535.</source>
        <translation>--retroarch nimmt einen Port von 1 bis 65535.</translation>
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
    <name>LiveGame</name>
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
        <source>Port %1 on 127.0.0.1 (%2): %3</source>
        <translation>Port %1 auf 127.0.0.1 (%2): %3</translation>
    </message>
    <message>
        <source>RetroArch&apos;s usual port; no retroarch.cfg was found</source>
        <translation>der übliche Port von RetroArch; keine retroarch.cfg gefunden</translation>
    </message>
    <message>
        <source>from %1</source>
        <translation>aus %1</translation>
    </message>
    <message>
        <source>RetroArch runs no game. Load Duskvale in RetroArch, then open the running game again.</source>
        <translation>In RetroArch läuft kein Spiel. Laden Sie Duskvale in RetroArch und öffnen Sie dann das laufende Spiel erneut.</translation>
    </message>
    <message>
        <source>RetroArch gave an answer the editor does not know.</source>
        <translation>RetroArch gab eine Antwort, die der Editor nicht kennt.</translation>
    </message>
    <message>
        <source>RetroArch runs a game of another system (%1), not a Super Nintendo game. Load Duskvale with a Super Nintendo core.</source>
        <translation>In RetroArch läuft ein Spiel eines anderen Systems (%1), kein Super-Nintendo-Spiel. Laden Sie Duskvale mit einem Super-Nintendo-Core.</translation>
    </message>
    <message>
        <source>the running game</source>
        <translation>das laufende Spiel</translation>
    </message>
    <message>
        <source>The running game can no longer be read. %1

The window keeps the values it showed.</source>
        <translation>Das laufende Spiel kann nicht mehr gelesen werden. %1

Das Fenster behält die Werte, die es zeigte.</translation>
    </message>
    <message>
        <source>The core that RetroArch runs %1 with shows none of the game&apos;s memory, so its values cannot be read or changed while it plays. Save a state in RetroArch and load that file here instead, or run the game with another core, such as bsnes-mercury, Snes9x or Mesen-S.</source>
        <translation>Der Core, mit dem RetroArch %1 ausführt, zeigt nichts vom Speicher des Spiels, daher können seine Werte während des Spiels weder gelesen noch geändert werden. Speichern Sie in RetroArch einen Spielstand und laden Sie stattdessen diese Datei hier, oder spielen Sie mit einem anderen Core, etwa bsnes-mercury, Snes9x oder Mesen-S.</translation>
    </message>
    <message>
        <source>READ_CORE_MEMORY and READ_CORE_RAM were refused: %1</source>
        <translation>READ_CORE_MEMORY und READ_CORE_RAM wurden abgelehnt: %1</translation>
    </message>
    <message>
        <source>RetroArch %1 at port %2, by the core&apos;s %3</source>
        <translation>RetroArch %1 am Port %2, über %3 des Cores</translation>
    </message>
    <message>
        <source>Nothing was written: %1</source>
        <translation>Nichts wurde geschrieben: %1</translation>
    </message>
    <message>
        <source>RetroArch now runs %1, not %2. Nothing was written; open the running game again to see its values.</source>
        <translation>In RetroArch läuft jetzt %1, nicht %2. Nichts wurde geschrieben; öffnen Sie das laufende Spiel erneut, um seine Werte zu sehen.</translation>
    </message>
    <message>
        <source>Your changes may not all have reached the game: %1</source>
        <translation>Ihre Änderungen haben das Spiel womöglich nicht alle erreicht: %1</translation>
    </message>
    <message>
        <source>RetroArch did not write your changes into the game.</source>
        <translation>RetroArch hat Ihre Änderungen nicht in das Spiel geschrieben.</translation>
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
        <source>&amp;RetroArch</source>
        <translation>&amp;RetroArch</translation>
    </message>
    <message>
        <source>&amp;Open Running Game</source>
        <translation>Laufendes Spiel ö&amp;ffnen</translation>
    </message>
    <message>
        <source>Open Running Game</source>
        <translation>Laufendes Spiel öffnen</translation>
    </message>
    <message>
        <source>This editor was installed without its part for running games.</source>
        <translation>Dieser Editor wurde ohne seinen Teil für laufende Spiele installiert.</translation>
    </message>
    <message>
        <source>%1 (live in RetroArch)[*] – %2</source>
        <translation>%1 (live in RetroArch)[*] – %2</translation>
    </message>
    <message>
        <source>%1, running in %2</source>
        <translation>%1, läuft in %2</translation>
    </message>
</context>
</TS>
