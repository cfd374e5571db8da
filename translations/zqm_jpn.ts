<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>FamicomThread</name>
    <message>
        <source>Can not found device.</source>
        <translation>デバイスが見つかりません。</translation>
    </message>
    <message>
        <source>Initialize device error.</source>
        <translation>デバイスの初期化エラー。</translation>
    </message>
    <message>
        <source>Read file :</source>
        <translation>ファイル読み込み：</translation>
    </message>
    <message>
        <source>Read File error.</source>
        <translation>ファイル読み込みエラー。</translation>
    </message>
    <message>
        <source>Can not allocate a data buffer of %1 bytes.</source>
        <translation>%1 バイトのデータバッファを確保できません。</translation>
    </message>
    <message>
        <source>Read </source>
        <translation>読み込み </translation>
    </message>
    <message>
        <source> Bytes</source>
        <translation> バイト</translation>
    </message>
    <message>
        <source>script_dump_execute error.</source>
        <translation>script_dump_execute エラー。</translation>
    </message>
    <message>
        <source>The board delivered fewer bytes than asked; nothing was saved.</source>
        <translation>ボードから要求より少ないバイトしか届きませんでした。何も保存していません。</translation>
    </message>
    <message>
        <source>Save file error.</source>
        <translation>ファイル保存エラー。</translation>
    </message>
    <message>
        <source>The board took fewer bytes than asked; the cartridge may hold a partial ROM.</source>
        <translation>ボードが受け取ったバイトが要求より少なくなりました。カートリッジの ROM は一部しか書き込まれていない可能性があります。</translation>
    </message>
    <message>
        <source>The board took fewer bytes than asked; the cartridge may hold a partial save.</source>
        <translation>ボードが受け取ったバイトが要求より少なくなりました。カートリッジのセーブは一部しか書き込まれていない可能性があります。</translation>
    </message>
    <message>
        <source>Can not read the board id; nothing was erased.</source>
        <translation>ボード ID を読み取れません。何も消去していません。</translation>
    </message>
    <message>
        <source>The board is in its bootloader: update its firmware on the Update tab first.</source>
        <translation>デバイスはブートローダーモードです。先に「更新」タブでファームウェアを更新してください。</translation>
    </message>
    <message>
        <source>The chosen file is not a regular file; nothing was saved.</source>
        <translation>選択したファイルは通常のファイルではありません。何も保存していません。</translation>
    </message>
    <message>
        <source>The image is larger than the flash chip (%1 KB); nothing was erased.</source>
        <translation>イメージがフラッシュチップ（%1 KB）より大きいため、何も消去していません。</translation>
    </message>
    <message>
        <source>Canceled.</source>
        <translation>キャンセルしました。</translation>
    </message>
    <message>
        <source>nothing was saved.</source>
        <translation>何も保存していません。</translation>
    </message>
    <message>
        <source>Verify failed at 0x%1: the cartridge holds other bytes than the file.</source>
        <translation>0x%1 でベリファイに失敗しました。カートリッジの内容がファイルと異なります。</translation>
    </message>
    <message>
        <source>Verify OK.</source>
        <translation>ベリファイ OK。</translation>
    </message>
    <message>
        <source>The script read %1 of %2 bytes; nothing was saved.</source>
        <translation>スクリプトは %2 バイト中 %1 バイトしか読み込みませんでした。何も保存していません。</translation>
    </message>
    <message>
        <source>The write was canceled during the erase: the chip may be erased and holds nothing of the file.</source>
        <translation>消去中に書き込みがキャンセルされました。チップは消去されている可能性があり、ファイルの内容は何も書き込まれていません。</translation>
    </message>
    <message>
        <source>The write was canceled: the cartridge may hold part of the new ROM.</source>
        <translation>書き込みがキャンセルされました。カートリッジには新しい ROM の一部だけが書き込まれている可能性があります。</translation>
    </message>
    <message>
        <source>The write was canceled: the cartridge may hold part of the new save.</source>
        <translation>書き込みがキャンセルされました。カートリッジには新しいセーブの一部だけが書き込まれている可能性があります。</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateTab</name>
    <message>
        <source>Update Firmware</source>
        <translation>ファームウェア更新</translation>
    </message>
    <message>
        <source>First turn off anti-virus software.</source>
        <translation>まずウイルス対策ソフトを無効にしてください。</translation>
    </message>
    <message>
        <source>Next press &quot;Update Firmware&quot; to update firmware.</source>
        <translation>次に「ファームウェア更新」を押してファームウェアを更新してください。</translation>
    </message>
    <message>
        <source><byte value="xd"/>
</source>
        <translation><byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Starting update firmware , pelase wait...</source>
        <translation>ファームウェアの更新を開始しています。お待ちください...</translation>
    </message>
    <message>
        <source>&gt;Operation failure.</source>
        <translation>&gt;操作に失敗しました。</translation>
    </message>
    <message>
        <source>&gt;Success!</source>
        <translation>&gt;成功しました！</translation>
    </message>
</context>
<context>
    <name>MainTab</name>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>Dump</source>
        <translation>ダンプ</translation>
    </message>
    <message>
        <source>FLASH</source>
        <translation>フラッシュ</translation>
    </message>
    <message>
        <source>Read RAM</source>
        <translation>RAM読み込み</translation>
    </message>
    <message>
        <source>Write RAM</source>
        <translation>RAM書き込み</translation>
    </message>
    <message>
        <source>Show cartridge information!</source>
        <translation>カートリッジ情報を表示します！</translation>
    </message>
    <message>
        <source>Dump ROM from cartridge!</source>
        <translation>カートリッジからROMをダンプします！</translation>
    </message>
    <message>
        <source>Read SRAM from cartridge!</source>
        <translation>カートリッジからSRAMを読み込みます！</translation>
    </message>
    <message>
        <source>Flash ROM to a writeable cartridge!</source>
        <translation>書き換え可能なカートリッジにROMを書き込みます！</translation>
    </message>
    <message>
        <source>Write SRAM to cartridge!</source>
        <translation>カートリッジにSRAMを書き込みます！</translation>
    </message>
    <message>
        <source>Ostrel Morquil Series for GB/GBC/GBA 3.0 started.</source>
        <translation>Ostrel Morquil シリーズ GB/GBC/GBA 3.0 を起動しました。</translation>
    </message>
    <message>
        <source><byte value="xd"/>
</source>
        <translation><byte value="xd"/>
</translation>
    </message>
    <message>
        <source>&gt;Operation failure.</source>
        <translation>&gt;操作に失敗しました。</translation>
    </message>
    <message>
        <source>&gt;Success!</source>
        <translation>&gt;成功しました！</translation>
    </message>
    <message>
        <source>Can not found dump device.</source>
        <translation>ダンプデバイスが見つかりません。</translation>
    </message>
    <message>
        <source>--Device information--</source>
        <translation>--デバイス情報--</translation>
    </message>
    <message>
        <source>Morquil label: </source>
        <translation>Morquil ラベル：</translation>
    </message>
    <message>
        <source>Device firmware: </source>
        <translation>デバイスファームウェア：</translation>
    </message>
    <message>
        <source>Initialize device error.</source>
        <translation>デバイスの初期化エラー。</translation>
    </message>
    <message>
        <source>Read ROM error.</source>
        <translation>ROM読み込みエラー。</translation>
    </message>
    <message>
        <source>Can not auto detect cartridge information.</source>
        <translation>カートリッジ情報を自動検出できません。</translation>
    </message>
    <message>
        <source>Maybe no insert cart or it&apos;s a black cart.</source>
        <translation>カートリッジが挿さっていないか、黒カートリッジの可能性があります。</translation>
    </message>
    <message>
        <source>Also try:</source>
        <translation>次もお試しください：</translation>
    </message>
    <message>
        <source> 1.Turn off anti-virus software.</source>
        <translation> 1.ウイルス対策ソフトを無効にする。</translation>
    </message>
    <message>
        <source> 2.Damaged or Dirty.</source>
        <translation> 2.カートリッジの破損や汚れを確認する。</translation>
    </message>
    <message>
        <source> 3.Switch correct volte on dump board.</source>
        <translation> 3.ダンプボードの電圧を正しく切り替える。</translation>
    </message>
    <message>
        <source> 4.Try again.</source>
        <translation> 4.もう一度試す。</translation>
    </message>
    <message>
        <source>Detect GBA cartridge, but can not detect detail.</source>
        <translation>GBAカートリッジを検出しましたが、詳細を判別できません。</translation>
    </message>
    <message>
        <source>--GB/GBC Cartridge information--</source>
        <translation>--GB/GBC カートリッジ情報--</translation>
    </message>
    <message>
        <source>Title: </source>
        <translation>タイトル：</translation>
    </message>
    <message>
        <source>Cart type: </source>
        <translation>カートリッジタイプ：</translation>
    </message>
    <message>
        <source>ROM Size: </source>
        <translation>ROMサイズ：</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>RAM Size: </source>
        <translation>RAMサイズ：</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>--GBA Cartridge information--</source>
        <translation>--GBA カートリッジ情報--</translation>
    </message>
    <message>
        <source>Year: </source>
        <translation>発売年：</translation>
    </message>
    <message>
        <source>Publisher: </source>
        <translation>発売元：</translation>
    </message>
    <message>
        <source>Read ROM to...</source>
        <translation>ROMの保存先...</translation>
    </message>
    <message>
        <source>GB/GBC Rom (*.gb *.gbc)</source>
        <translation>GB/GBC ROM (*.gb *.gbc)</translation>
    </message>
    <message>
        <source>GBA Rom (*.gba)</source>
        <translation>GBA ROM (*.gba)</translation>
    </message>
    <message>
        <source>Reading data from ROM to file:</source>
        <translation>ROMからファイルへデータを読み込み中：</translation>
    </message>
    <message>
        <source>Read save to...</source>
        <translation>セーブの保存先...</translation>
    </message>
    <message>
        <source>GB/GBC save (*.sav)</source>
        <translation>GB/GBC セーブ (*.sav)</translation>
    </message>
    <message>
        <source>GBA save (*.sav)</source>
        <translation>GBA セーブ (*.sav)</translation>
    </message>
    <message>
        <source>Reading data from save to file:</source>
        <translation>セーブからファイルへデータを読み込み中：</translation>
    </message>
    <message>
        <source>Get Save File.</source>
        <translation>セーブファイルを選択。</translation>
    </message>
    <message>
        <source>Writing save to cartridge from file:</source>
        <translation>ファイルからカートリッジへセーブを書き込み中：</translation>
    </message>
    <message>
        <source>Get ROM File.</source>
        <translation>ROMファイルを選択。</translation>
    </message>
    <message>
        <source>GB/GBC ROM (*.gb *.gbc)</source>
        <translation>GB/GBC ROM (*.gb *.gbc)</translation>
    </message>
    <message>
        <source>GBA ROM (*.gba)</source>
        <translation>GBA ROM (*.gba)</translation>
    </message>
    <message>
        <source>Writing rom to cartridge from file:</source>
        <translation>ファイルからカートリッジへROMを書き込み中：</translation>
    </message>
    <message>
        <source>Not exists script file :</source>
        <translation>スクリプトファイルがありません：</translation>
    </message>
    <message>
        <source>Flash chip is 16bit width</source>
        <translation>フラッシュチップは16ビット幅です</translation>
    </message>
    <message>
        <source>Flash chip size is :</source>
        <translation>フラッシュチップの容量：</translation>
    </message>
    <message>
        <source>Flash chip is 8bit width</source>
        <translation>フラッシュチップは8ビット幅です</translation>
    </message>
    <message>
        <source>The image is larger than the flash chip (%1 KB); nothing was erased.</source>
        <translation>イメージがフラッシュチップ（%1 KB）より大きいため、何も消去していません。</translation>
    </message>
    <message>
        <source>The board is in its bootloader: update its firmware on the Update tab first.</source>
        <translation>デバイスはブートローダーモードです。先に「更新」タブでファームウェアを更新してください。</translation>
    </message>
    <message>
        <source>The board is busy with another job.</source>
        <translation>デバイスは別の処理を実行中です。</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Unknow operate!</source>
        <translation>不明な操作です！</translation>
    </message>
    <message>
        <source>Can not create the script VM.</source>
        <translation>スクリプトVMを作成できません。</translation>
    </message>
    <message>
        <source>dump core script error
</source>
        <translation>コアスクリプトエラー
</translation>
    </message>
    <message>
        <source>Start dump rom...</source>
        <translation>ROMのダンプを開始します...</translation>
    </message>
    <message>
        <source>Dump rom finish.</source>
        <translation>ROMのダンプが完了しました。</translation>
    </message>
    <message>
        <source>Start dump save...</source>
        <translation>セーブのダンプを開始します...</translation>
    </message>
    <message>
        <source>Dump save finish.</source>
        <translation>セーブのダンプが完了しました。</translation>
    </message>
    <message>
        <source>Start erase flash chip...</source>
        <translation>フラッシュチップの消去を開始します...</translation>
    </message>
    <message>
        <source>Erase flash chip finish.</source>
        <translation>フラッシュチップの消去が完了しました。</translation>
    </message>
    <message>
        <source>Start write save...</source>
        <translation>セーブの書き込みを開始します...</translation>
    </message>
    <message>
        <source>Write save finish.</source>
        <translation>セーブの書き込みが完了しました。</translation>
    </message>
    <message>
        <source>Start flash ROM...</source>
        <translation>ROMの書き込みを開始します...</translation>
    </message>
    <message>
        <source>Flash ROM finish.</source>
        <translation>ROMの書き込みが完了しました。</translation>
    </message>
    <message>
        <source>The board stopped answering during the erase.</source>
        <translation>消去中にボードが応答しなくなりました。</translation>
    </message>
    <message>
        <source>The mapper script is a compiled file; only script source is loaded.</source>
        <translation>マッパースクリプトはコンパイル済みのファイルです。スクリプトのソースのみ読み込みます。</translation>
    </message>
    <message>
        <source>The board did not take the erase command; nothing was written.</source>
        <translation>ボードが消去コマンドを受け付けませんでした。何も書き込んでいません。</translation>
    </message>
    <message>
        <source>Start verify...</source>
        <translation>ベリファイ開始...</translation>
    </message>
    <message>
        <source>The script nested its calls deeper than %1 levels and was stopped.</source>
        <translation>スクリプトの呼び出しが %1 段より深くなったため、停止しました。</translation>
    </message>
    <message>
        <source>The mapper script nests too deep to be compiled.</source>
        <translation>マッパースクリプトの入れ子が深すぎるため、コンパイルできません。</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>SYS TYPE:</source>
        <translation>システム：</translation>
    </message>
    <message>
        <source>MBC TYPE:</source>
        <translation>MBCタイプ：</translation>
    </message>
    <message>
        <source>ROM SIZE:</source>
        <translation>ROMサイズ：</translation>
    </message>
    <message>
        <source>RAM SIZE:</source>
        <translation>RAMサイズ：</translation>
    </message>
    <message>
        <source>Verify the data after writing</source>
        <translation>書き込み後にデータを検証する</translation>
    </message>
    <message>
        <source>RAM TYPE:</source>
        <translation>RAMタイプ：</translation>
    </message>
</context>
<context>
    <name>TabAbout</name>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Ostrel Cartridge Morquil/Dumper</source>
        <translation>Ostrel カートリッジ Morquil/ダンパー</translation>
    </message>
    <message>
        <source>* Squirrel 3.1 stable Copyright (c) 2003-2016
  Alberto Demichelis

* Qt 5.15 Copyright (C)
  The Qt Company Ltd. and other contributors</source>
        <translation>* Squirrel 3.1 stable Copyright (c) 2003-2016
  Alberto Demichelis

* Qt 5.15 Copyright (C)
  The Qt Company Ltd. およびその他の貢献者</translation>
    </message>
    <message>
        <source>GB/GBC/GBA Cartridge Dumper</source>
        <translation>GB/GBC/GBA カートリッジダンパー</translation>
    </message>
    <message>
        <source>Web site: &lt;a href=&quot;https://morquil.example.org&quot;&gt;https://morquil.example.org&lt;/a&gt;</source>
        <translation>ウェブサイト：&lt;a href=&quot;https://morquil.example.org&quot;&gt;https://morquil.example.org&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Email: &lt;a href=&quot;mailto:support@morquil.example.org&quot;&gt;support@morquil.example.org&lt;/a&gt;</source>
        <translation>メール：&lt;a href=&quot;mailto:support@morquil.example.org&quot;&gt;support@morquil.example.org&lt;/a&gt;</translation>
    </message>
    <message>
        <source>This program and device, called set, enables to:
- make game backups from owned cartridges and play them on PC,
- transfer game saves between cartridge and PC,
- test written by yourself games directly on console 
  (rewritable cartridge required).
</source>
        <translation>このプログラムとデバイス（セット）で次のことができます：
- 所有するカートリッジからゲームをバックアップし、PCで遊ぶ、
- カートリッジとPCの間でセーブデータを転送する、
- 自作のゲームを実機で直接テストする 
  （書き換え可能なカートリッジが必要です）。
</translation>
    </message>
</context>
<context>
    <name>TabDialog</name>
    <message>
        <source>GB Morquil 3.0 build - </source>
        <translation>GB Morquil 3.0 ビルド - </translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>A write to the cartridge or board is in progress; closing now can leave it unusable. Close anyway?</source>
        <translation>カートリッジまたはデバイスへの書き込み中です。今閉じると使用できなくなる可能性があります。それでも閉じますか？</translation>
    </message>
    <message>
        <source>The window closes once the running job has ended; please wait...</source>
        <translation>実行中の処理が終わるとウィンドウを閉じます。お待ちください...</translation>
    </message>
    <message>
        <source>The window closes once the running job has succeeded; please wait...</source>
        <translation>実行中の処理が成功するとウィンドウを閉じます。お待ちください...</translation>
    </message>
    <message>
        <source>The board&apos;s firmware is being updated and can&apos;t be stopped part-way. Close the window once the update has ended?</source>
        <translation>ボードのファームウェアを更新中です。途中で止めることはできません。更新の終了後にウィンドウを閉じますか？</translation>
    </message>
</context>
<context>
    <name>UpdateThread</name>
    <message>
        <source>Start Update firmware.</source>
        <translation>ファームウェアの更新を開始します。</translation>
    </message>
    <message>
        <source>Can not found dump device.</source>
        <translation>ダンプデバイスが見つかりません。</translation>
    </message>
    <message>
        <source>Device: </source>
        <translation>デバイス：</translation>
    </message>
    <message>
        <source>Not support your device: </source>
        <translation>お使いのデバイスには対応していません：</translation>
    </message>
    <message>
        <source>Do not need update firmware: </source>
        <translation>ファームウェアの更新は不要です：</translation>
    </message>
    <message>
        <source>Reboot to bootloader mode, please wait...</source>
        <translation>ブートローダーモードで再起動しています。お待ちください...</translation>
    </message>
    <message>
        <source>Please try again.</source>
        <translation>もう一度お試しください。</translation>
    </message>
    <message>
        <source>Bootloader not support.</source>
        <translation>このブートローダーには対応していません。</translation>
    </message>
    <message>
        <source>Start update firmware.</source>
        <translation>ファームウェアの書き込みを開始します。</translation>
    </message>
    <message>
        <source>Updating...(HID)</source>
        <translation>更新中...(HID)</translation>
    </message>
    <message>
        <source>Updating...(USB MSC)</source>
        <translation>更新中...(USB MSC)</translation>
    </message>
    <message>
        <source>Update init error.</source>
        <translation>更新の初期化エラー。</translation>
    </message>
    <message>
        <source>Update success for bank: </source>
        <translation>バンクの更新に成功しました：</translation>
    </message>
    <message>
        <source>Error Write Firmware: </source>
        <translation>ファームウェア書き込みエラー：</translation>
    </message>
    <message>
        <source>Upgrade firmware failed!</source>
        <translation>ファームウェアのアップグレードに失敗しました！</translation>
    </message>
    <message>
        <source>Update firmware successful.</source>
        <translation>ファームウェアの更新に成功しました。</translation>
    </message>
    <message>
        <source>This build carries no firmware release for the board; nothing was installed.</source>
        <translation>このビルドにはこのボード用の正式なファームウェアが含まれていません。何もインストールしていません。</translation>
    </message>
</context>
</TS>
