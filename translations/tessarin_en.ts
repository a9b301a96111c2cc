<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Tessarin</name>
    <message>
        <source>Tessarinの設定</source>
        <translation>Tessarin Settings</translation>
    </message>
    <message>
        <source>ＢＧＭ無し</source>
        <translation>No music</translation>
    </message>
    <message>
        <source>音楽CD</source>
        <translation>Audio CD</translation>
    </message>
    <message>
        <source>MP3、WAV</source>
        <translation>MP3, WAV</translation>
    </message>
    <message>
        <source>曲目をﾘﾋﾟｰﾄ</source>
        <translation>Repeat track</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>視点の位置(太陽までの距離)</source>
        <translation>Viewpoint (distance to the Sun)</translation>
    </message>
    <message>
        <source>遠い</source>
        <translation>Far</translation>
    </message>
    <message>
        <source>近い</source>
        <translation>Near</translation>
    </message>
    <message>
        <source>(-160 : 地球位置)</source>
        <translation>(-160: the Earth)</translation>
    </message>
    <message>
        <source>惑星名の表示</source>
        <translation>Show names</translation>
    </message>
    <message>
        <source>視点の移動</source>
        <translation>Turning</translation>
    </message>
    <message>
        <source>移動の速さ</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>遅い</source>
        <translation>Slow</translation>
    </message>
    <message>
        <source>速い</source>
        <translation>Fast</translation>
    </message>
    <message>
        <source>左回り</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右回り</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ブラウザがありません</source>
        <translation>No web browser found</translation>
    </message>
    <message>
        <source>設定を保存できませんでした。</source>
        <translation>The settings could not be saved.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙを開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>BGMﾌｧｲﾙ (MP3 WAV)</source>
        <translation>Music files (MP3 WAV)</translation>
    </message>
</context>
</TS>
