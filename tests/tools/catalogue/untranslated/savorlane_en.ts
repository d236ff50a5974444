<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Savorlane</name>
    <message>
        <source>DONE</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>PENDING</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KTPlanted</name>
    <message>
        <source>TITLE</source>
        <translation>Planted</translation>
    </message>
    <message>
        <source>BLANK</source>
        <translation> </translation>
    </message>
    <message>
        <source>GONE</source>
        <translation type="vanished">Gone</translation>
    </message>
</context>
</TS>
