<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>FamicomThread</name>
    <message>
        <source>Can not found device.</source>
        <translation>找不到设备。</translation>
    </message>
    <message>
        <source>Initialize device error.</source>
        <translation>设备初始化错误。</translation>
    </message>
    <message>
        <source>Read file :</source>
        <translation>读取文件：</translation>
    </message>
    <message>
        <source>Read File error.</source>
        <translation>读取文件错误。</translation>
    </message>
    <message>
        <source>Can not allocate a data buffer of %1 bytes.</source>
        <translation>无法分配 %1 字节的数据缓冲区。</translation>
    </message>
    <message>
        <source>Read </source>
        <translation>已读取 </translation>
    </message>
    <message>
        <source> Bytes</source>
        <translation> 字节</translation>
    </message>
    <message>
        <source>script_dump_execute error.</source>
        <translation>script_dump_execute 错误。</translation>
    </message>
    <message>
        <source>The board delivered fewer bytes than asked; nothing was saved.</source>
        <translation>设备返回的字节少于请求的数量；未保存任何内容。</translation>
    </message>
    <message>
        <source>Save file error.</source>
        <translation>保存文件错误。</translation>
    </message>
    <message>
        <source>The board took fewer bytes than asked; the cartridge may hold a partial ROM.</source>
        <translation>设备接收的字节少于请求的数量；卡带中的 ROM 可能只写入了一部分。</translation>
    </message>
    <message>
        <source>The board took fewer bytes than asked; the cartridge may hold a partial save.</source>
        <translation>设备接收的字节少于请求的数量；卡带中的存档可能只写入了一部分。</translation>
    </message>
    <message>
        <source>Can not read the board id; nothing was erased.</source>
        <translation>无法读取设备 ID；未擦除任何内容。</translation>
    </message>
    <message>
        <source>The board is in its bootloader: update its firmware on the Update tab first.</source>
        <translation>设备处于引导程序模式：请先在“更新”选项卡中更新其固件。</translation>
    </message>
    <message>
        <source>The chosen file is not a regular file; nothing was saved.</source>
        <translation>所选文件不是普通文件；未保存任何内容。</translation>
    </message>
    <message>
        <source>The image is larger than the flash chip (%1 KB); nothing was erased.</source>
        <translation>镜像文件大于闪存芯片容量（%1 KB），未擦除任何内容。</translation>
    </message>
    <message>
        <source>Canceled.</source>
        <translation>已取消。</translation>
    </message>
    <message>
        <source>nothing was saved.</source>
        <translation>未保存任何内容。</translation>
    </message>
    <message>
        <source>Verify failed at 0x%1: the cartridge holds other bytes than the file.</source>
        <translation>校验在 0x%1 处失败：卡带中的数据与文件不同。</translation>
    </message>
    <message>
        <source>Verify OK.</source>
        <translation>校验成功。</translation>
    </message>
    <message>
        <source>The script read %1 of %2 bytes; nothing was saved.</source>
        <translation>脚本只读取了 %2 字节中的 %1 字节；未保存任何内容。</translation>
    </message>
    <message>
        <source>The write was canceled during the erase: the chip may be erased and holds nothing of the file.</source>
        <translation>写入在擦除期间被取消：芯片可能已被擦除，其中没有该文件的任何内容。</translation>
    </message>
    <message>
        <source>The write was canceled: the cartridge may hold part of the new ROM.</source>
        <translation>写入已取消：卡带中可能只有部分新 ROM。</translation>
    </message>
    <message>
        <source>The write was canceled: the cartridge may hold part of the new save.</source>
        <translation>写入已取消：卡带中可能只有部分新存档。</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateTab</name>
    <message>
        <source>Update Firmware</source>
        <translation>更新固件</translation>
    </message>
    <message>
        <source>First turn off anti-virus software.</source>
        <translation>请先关闭杀毒软件。</translation>
    </message>
    <message>
        <source>Next press &quot;Update Firmware&quot; to update firmware.</source>
        <translation>然后按“更新固件”更新固件。</translation>
    </message>
    <message>
        <source><byte value="xd"/>
</source>
        <translation><byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Starting update firmware , pelase wait...</source>
        <translation>开始更新固件，请稍候...</translation>
    </message>
    <message>
        <source>&gt;Operation failure.</source>
        <translation>&gt;操作失败。</translation>
    </message>
    <message>
        <source>&gt;Success!</source>
        <translation>&gt;成功！</translation>
    </message>
</context>
<context>
    <name>MainTab</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Dump</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>FLASH</source>
        <translation>烧录</translation>
    </message>
    <message>
        <source>Read RAM</source>
        <translation>读取RAM</translation>
    </message>
    <message>
        <source>Write RAM</source>
        <translation>写入RAM</translation>
    </message>
    <message>
        <source>Show cartridge information!</source>
        <translation>显示卡带信息！</translation>
    </message>
    <message>
        <source>Dump ROM from cartridge!</source>
        <translation>从卡带导出ROM！</translation>
    </message>
    <message>
        <source>Read SRAM from cartridge!</source>
        <translation>从卡带读取SRAM！</translation>
    </message>
    <message>
        <source>Flash ROM to a writeable cartridge!</source>
        <translation>将ROM烧录到可写卡带！</translation>
    </message>
    <message>
        <source>Write SRAM to cartridge!</source>
        <translation>将SRAM写入卡带！</translation>
    </message>
    <message>
        <source>Ostrel Morquil Series for GB/GBC/GBA 3.0 started.</source>
        <translation>Ostrel Morquil 系列 GB/GBC/GBA 3.0 已启动。</translation>
    </message>
    <message>
        <source><byte value="xd"/>
</source>
        <translation><byte value="xd"/>
</translation>
    </message>
    <message>
        <source>&gt;Operation failure.</source>
        <translation>&gt;操作失败。</translation>
    </message>
    <message>
        <source>&gt;Success!</source>
        <translation>&gt;成功！</translation>
    </message>
    <message>
        <source>Can not found dump device.</source>
        <translation>找不到读卡设备。</translation>
    </message>
    <message>
        <source>--Device information--</source>
        <translation>--设备信息--</translation>
    </message>
    <message>
        <source>Morquil label: </source>
        <translation>Morquil 卷标：</translation>
    </message>
    <message>
        <source>Device firmware: </source>
        <translation>设备固件：</translation>
    </message>
    <message>
        <source>Initialize device error.</source>
        <translation>设备初始化错误。</translation>
    </message>
    <message>
        <source>Read ROM error.</source>
        <translation>读取ROM错误。</translation>
    </message>
    <message>
        <source>Can not auto detect cartridge information.</source>
        <translation>无法自动识别卡带信息。</translation>
    </message>
    <message>
        <source>Maybe no insert cart or it&apos;s a black cart.</source>
        <translation>可能未插入卡带，或者是黑卡。</translation>
    </message>
    <message>
        <source>Also try:</source>
        <translation>还可以尝试：</translation>
    </message>
    <message>
        <source> 1.Turn off anti-virus software.</source>
        <translation> 1.关闭杀毒软件。</translation>
    </message>
    <message>
        <source> 2.Damaged or Dirty.</source>
        <translation> 2.卡带损坏或触点脏污。</translation>
    </message>
    <message>
        <source> 3.Switch correct volte on dump board.</source>
        <translation> 3.在读卡板上切换到正确的电压。</translation>
    </message>
    <message>
        <source> 4.Try again.</source>
        <translation> 4.再试一次。</translation>
    </message>
    <message>
        <source>Detect GBA cartridge, but can not detect detail.</source>
        <translation>检测到GBA卡带，但无法识别详细信息。</translation>
    </message>
    <message>
        <source>--GB/GBC Cartridge information--</source>
        <translation>--GB/GBC 卡带信息--</translation>
    </message>
    <message>
        <source>Title: </source>
        <translation>标题：</translation>
    </message>
    <message>
        <source>Cart type: </source>
        <translation>卡带类型：</translation>
    </message>
    <message>
        <source>ROM Size: </source>
        <translation>ROM大小：</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>RAM Size: </source>
        <translation>RAM大小：</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>--GBA Cartridge information--</source>
        <translation>--GBA 卡带信息--</translation>
    </message>
    <message>
        <source>Year: </source>
        <translation>年份：</translation>
    </message>
    <message>
        <source>Publisher: </source>
        <translation>发行商：</translation>
    </message>
    <message>
        <source>Read ROM to...</source>
        <translation>将ROM读取到...</translation>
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
        <translation>正在从ROM读取数据到文件：</translation>
    </message>
    <message>
        <source>Read save to...</source>
        <translation>将存档读取到...</translation>
    </message>
    <message>
        <source>GB/GBC save (*.sav)</source>
        <translation>GB/GBC 存档 (*.sav)</translation>
    </message>
    <message>
        <source>GBA save (*.sav)</source>
        <translation>GBA 存档 (*.sav)</translation>
    </message>
    <message>
        <source>Reading data from save to file:</source>
        <translation>正在从存档读取数据到文件：</translation>
    </message>
    <message>
        <source>Get Save File.</source>
        <translation>选择存档文件。</translation>
    </message>
    <message>
        <source>Writing save to cartridge from file:</source>
        <translation>正在从文件写入存档到卡带：</translation>
    </message>
    <message>
        <source>Get ROM File.</source>
        <translation>选择ROM文件。</translation>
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
        <translation>正在从文件写入ROM到卡带：</translation>
    </message>
    <message>
        <source>Not exists script file :</source>
        <translation>脚本文件不存在：</translation>
    </message>
    <message>
        <source>Flash chip is 16bit width</source>
        <translation>闪存芯片为16位宽</translation>
    </message>
    <message>
        <source>Flash chip size is :</source>
        <translation>闪存芯片容量：</translation>
    </message>
    <message>
        <source>Flash chip is 8bit width</source>
        <translation>闪存芯片为8位宽</translation>
    </message>
    <message>
        <source>The image is larger than the flash chip (%1 KB); nothing was erased.</source>
        <translation>镜像文件大于闪存芯片容量（%1 KB），未擦除任何内容。</translation>
    </message>
    <message>
        <source>The board is in its bootloader: update its firmware on the Update tab first.</source>
        <translation>设备处于引导程序模式：请先在“更新”选项卡中更新其固件。</translation>
    </message>
    <message>
        <source>The board is busy with another job.</source>
        <translation>设备正忙于另一项任务。</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Unknow operate!</source>
        <translation>未知操作！</translation>
    </message>
    <message>
        <source>Can not create the script VM.</source>
        <translation>无法创建脚本虚拟机。</translation>
    </message>
    <message>
        <source>dump core script error
</source>
        <translation>核心脚本错误
</translation>
    </message>
    <message>
        <source>Start dump rom...</source>
        <translation>开始导出ROM...</translation>
    </message>
    <message>
        <source>Dump rom finish.</source>
        <translation>ROM导出完成。</translation>
    </message>
    <message>
        <source>Start dump save...</source>
        <translation>开始导出存档...</translation>
    </message>
    <message>
        <source>Dump save finish.</source>
        <translation>存档导出完成。</translation>
    </message>
    <message>
        <source>Start erase flash chip...</source>
        <translation>开始擦除闪存芯片...</translation>
    </message>
    <message>
        <source>Erase flash chip finish.</source>
        <translation>闪存芯片擦除完成。</translation>
    </message>
    <message>
        <source>Start write save...</source>
        <translation>开始写入存档...</translation>
    </message>
    <message>
        <source>Write save finish.</source>
        <translation>存档写入完成。</translation>
    </message>
    <message>
        <source>Start flash ROM...</source>
        <translation>开始烧录ROM...</translation>
    </message>
    <message>
        <source>Flash ROM finish.</source>
        <translation>ROM烧录完成。</translation>
    </message>
    <message>
        <source>The board stopped answering during the erase.</source>
        <translation>擦除过程中设备停止了响应。</translation>
    </message>
    <message>
        <source>The mapper script is a compiled file; only script source is loaded.</source>
        <translation>映射脚本是已编译的文件；只加载脚本源代码。</translation>
    </message>
    <message>
        <source>The board did not take the erase command; nothing was written.</source>
        <translation>电路板没有接受擦除命令；未写入任何内容。</translation>
    </message>
    <message>
        <source>Start verify...</source>
        <translation>开始校验...</translation>
    </message>
    <message>
        <source>The script nested its calls deeper than %1 levels and was stopped.</source>
        <translation>脚本的调用嵌套超过 %1 层，已被停止。</translation>
    </message>
    <message>
        <source>The mapper script nests too deep to be compiled.</source>
        <translation>映射脚本嵌套过深，无法编译。</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>SYS TYPE:</source>
        <translation>系统类型：</translation>
    </message>
    <message>
        <source>MBC TYPE:</source>
        <translation>MBC类型：</translation>
    </message>
    <message>
        <source>ROM SIZE:</source>
        <translation>ROM大小：</translation>
    </message>
    <message>
        <source>RAM SIZE:</source>
        <translation>RAM大小：</translation>
    </message>
    <message>
        <source>Verify the data after writing</source>
        <translation>写入后校验数据</translation>
    </message>
    <message>
        <source>RAM TYPE:</source>
        <translation>RAM类型：</translation>
    </message>
</context>
<context>
    <name>TabAbout</name>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Ostrel Cartridge Morquil/Dumper</source>
        <translation>Ostrel 卡带 Morquil/读卡器</translation>
    </message>
    <message>
        <source>* Squirrel 3.1 stable Copyright (c) 2003-2016
  Alberto Demichelis

* Qt 5.15 Copyright (C)
  The Qt Company Ltd. and other contributors</source>
        <translation>* Squirrel 3.1 stable 版权所有 (c) 2003-2016
  Alberto Demichelis

* Qt 5.15 版权所有 (C)
  The Qt Company Ltd. 及其他贡献者</translation>
    </message>
    <message>
        <source>GB/GBC/GBA Cartridge Dumper</source>
        <translation>GB/GBC/GBA 卡带读写器</translation>
    </message>
    <message>
        <source>Web site: &lt;a href=&quot;https://morquil.example.org&quot;&gt;https://morquil.example.org&lt;/a&gt;</source>
        <translation>网站：&lt;a href=&quot;https://morquil.example.org&quot;&gt;https://morquil.example.org&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Email: &lt;a href=&quot;mailto:support@morquil.example.org&quot;&gt;support@morquil.example.org&lt;/a&gt;</source>
        <translation>电子邮件：&lt;a href=&quot;mailto:support@morquil.example.org&quot;&gt;support@morquil.example.org&lt;/a&gt;</translation>
    </message>
    <message>
        <source>This program and device, called set, enables to:
- make game backups from owned cartridges and play them on PC,
- transfer game saves between cartridge and PC,
- test written by yourself games directly on console 
  (rewritable cartridge required).
</source>
        <translation>本程序与设备（合称套件）可以：
- 备份自己拥有的卡带中的游戏，并在电脑上游玩，
- 在卡带与电脑之间传输游戏存档，
- 在主机上直接测试自己编写的游戏 
  （需要可重写卡带）。
</translation>
    </message>
</context>
<context>
    <name>TabDialog</name>
    <message>
        <source>GB Morquil 3.0 build - </source>
        <translation>GB Morquil 3.0 构建 - </translation>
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
        <translation>关于</translation>
    </message>
    <message>
        <source>A write to the cartridge or board is in progress; closing now can leave it unusable. Close anyway?</source>
        <translation>正在向卡带或设备写入数据；现在关闭可能导致其无法使用。仍要关闭吗？</translation>
    </message>
    <message>
        <source>The window closes once the running job has ended; please wait...</source>
        <translation>窗口将在当前任务结束后关闭，请稍候...</translation>
    </message>
    <message>
        <source>The window closes once the running job has succeeded; please wait...</source>
        <translation>正在运行的任务成功后窗口将关闭，请稍候...</translation>
    </message>
    <message>
        <source>The board&apos;s firmware is being updated and can&apos;t be stopped part-way. Close the window once the update has ended?</source>
        <translation>正在更新板的固件，无法中途停止。是否在更新结束后关闭窗口？</translation>
    </message>
</context>
<context>
    <name>UpdateThread</name>
    <message>
        <source>Start Update firmware.</source>
        <translation>开始更新固件。</translation>
    </message>
    <message>
        <source>Can not found dump device.</source>
        <translation>找不到读卡设备。</translation>
    </message>
    <message>
        <source>Device: </source>
        <translation>设备：</translation>
    </message>
    <message>
        <source>Not support your device: </source>
        <translation>不支持您的设备：</translation>
    </message>
    <message>
        <source>Do not need update firmware: </source>
        <translation>无需更新固件：</translation>
    </message>
    <message>
        <source>Reboot to bootloader mode, please wait...</source>
        <translation>正在重启到引导程序模式，请稍候...</translation>
    </message>
    <message>
        <source>Please try again.</source>
        <translation>请重试。</translation>
    </message>
    <message>
        <source>Bootloader not support.</source>
        <translation>不支持此引导程序。</translation>
    </message>
    <message>
        <source>Start update firmware.</source>
        <translation>开始写入固件。</translation>
    </message>
    <message>
        <source>Updating...(HID)</source>
        <translation>正在更新...(HID)</translation>
    </message>
    <message>
        <source>Updating...(USB MSC)</source>
        <translation>正在更新...(USB MSC)</translation>
    </message>
    <message>
        <source>Update init error.</source>
        <translation>更新初始化错误。</translation>
    </message>
    <message>
        <source>Update success for bank: </source>
        <translation>更新成功，页：</translation>
    </message>
    <message>
        <source>Error Write Firmware: </source>
        <translation>写入固件错误：</translation>
    </message>
    <message>
        <source>Upgrade firmware failed!</source>
        <translation>固件升级失败！</translation>
    </message>
    <message>
        <source>Update firmware successful.</source>
        <translation>固件更新成功。</translation>
    </message>
    <message>
        <source>This build carries no firmware release for the board; nothing was installed.</source>
        <translation>本版本不含此板的正式固件，未安装任何内容。</translation>
    </message>
</context>
</TS>
