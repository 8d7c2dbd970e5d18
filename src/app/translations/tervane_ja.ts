<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>QObject</name>
    <message>
        <source>No program of this desktop opens %1.</source>
        <translation>このデスクトップには %1 を開くプログラムがありません。</translation>
    </message>
    <message>
        <source>Error Log</source>
        <translation>エラーログ</translation>
    </message>
</context>
<context>
    <name>tervane::app::JobListView</name>
    <message>
        <source>Report</source>
        <translation>報告</translation>
    </message>
    <message>
        <source>Jobs</source>
        <translation>ジョブ</translation>
    </message>
    <message>
        <source>Job Name</source>
        <translation>ジョブ名</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>モード</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状態</translation>
    </message>
</context>
<context>
    <name>tervane::app::TMainForm</name>
    <message>
        <source>Last Run &amp;Report...</source>
        <translation>前回の同期の報告(&amp;R)...</translation>
    </message>
    <message>
        <source>The job '%1' has not run since it was made.</source>
        <translation>ジョブ '%1' はまだ同期されていません。</translation>
    </message>
    <message>
        <source>Run progress</source>
        <translation>同期の進み具合</translation>
    </message>
    <message>
        <source>File progress</source>
        <translation>ファイルの進み具合</translation>
    </message>
    <message>
        <source>Add Job</source>
        <translation>ジョブの追加</translation>
    </message>
    <message>
        <source>&amp;Delete Device Setting</source>
        <translation>デバイス設定の削除(&amp;D)</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>終了(&amp;X)</translation>
    </message>
    <message>
        <source>Synchronize &amp;All Jobs</source>
        <translation>全てのジョブを同期(&amp;A)</translation>
    </message>
    <message>
        <source>Synchronize &amp;Selected Jobs</source>
        <translation>選択したジョブを同期(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>編集(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>追加(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>削除(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>コピー(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>貼り付け(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Toolbar</source>
        <translation>ツールバー(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Caption</source>
        <translation>ボタンの文字(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Option...</source>
        <translation>オプション(&amp;O)...</translation>
    </message>
    <message>
        <source>Show Log</source>
        <translation>ログの表示</translation>
    </message>
    <message>
        <source>Open &amp;PC Folder</source>
        <translation>PC フォルダを開く(&amp;P)</translation>
    </message>
    <message>
        <source>Open &amp;CE Folder</source>
        <translation>CE フォルダを開く(&amp;C)</translation>
    </message>
    <message>
        <source>Make a &amp;ShortCut</source>
        <translation>ショートカットの作成(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Version Info</source>
        <translation>バージョン情報(&amp;V)</translation>
    </message>
    <message>
        <source>Move &amp;Up</source>
        <translation>上へ移動(&amp;U)</translation>
    </message>
    <message>
        <source>Move Do&amp;wn</source>
        <translation>下へ移動(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Select Device</source>
        <translation>デバイスの選択(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Job</source>
        <translation>ジョブ(&amp;J)</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>表示(&amp;V)</translation>
    </message>
    <message>
        <source>&amp;Tool</source>
        <translation>ツール(&amp;T)</translation>
    </message>
    <message>
        <source>Task&amp;mere</source>
        <translation>ジョブランチャー(&amp;M)</translation>
    </message>
    <message>
        <source>Periodical Check</source>
        <translation>定期チェック</translation>
    </message>
    <message>
        <source>Shut down the computer when this run ends.</source>
        <translation>同期の終了後にシャットダウンする</translation>
    </message>
</context>
<context>
    <name>tervane::app::JobCommands</name>
    <message>
        <source>The files of these jobs could not be deleted:
%1</source>
        <translation>次のジョブのファイルを削除できませんでした:
%1</translation>
    </message>
</context>
<context>
    <name>tervane::app::RunControl</name>
    <message>
        <source>Another synchronization is using these jobs. Please try again when it has ended.</source>
        <translation>別の同期がこれらのジョブを使用中です．終了してからもう一度実行してください．</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>%1 に書き込めません</translation>
    </message>
</context>
<context>
    <name>tervane::app::TOptionForm</name>
    <message>
        <source>Option</source>
        <translation>オプション</translation>
    </message>
    <message>
        <source>Main</source>
        <translation>メイン</translation>
    </message>
    <message>
        <source>View</source>
        <translation>表示</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Automatic synchronize</source>
        <translation>自動同期</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>間隔</translation>
    </message>
    <message>
        <source>hour(s)</source>
        <translation>時間</translation>
    </message>
    <message>
        <source>minute(s)</source>
        <translation>分</translation>
    </message>
    <message>
        <source>Maximum lines of Log</source>
        <translation>ログの最大行数</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>行</translation>
    </message>
    <message>
        <source>Automatic Starting when connecting</source>
        <translation>接続時に自動起動する</translation>
    </message>
    <message>
        <source>Wait of the Starting (sec.)</source>
        <translation>起動の待ち時間 (秒)</translation>
    </message>
    <message>
        <source>Automatic End when disconnecting</source>
        <translation>切断時に自動終了する</translation>
    </message>
    <message>
        <source>Show Balloon Hint</source>
        <translation>バルーンヒントを表示する (ME/2000/XP/Vista)</translation>
    </message>
    <message>
        <source>Show Detail Window</source>
        <translation>詳細ウィンドウを表示する</translation>
    </message>
    <message>
        <source>Stick to main window</source>
        <translation>メインウィンドウに付ける</translation>
    </message>
    <message>
        <source>None</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>Show ShutDown CheckBox</source>
        <translation>シャットダウンのチェックボックスを表示する</translation>
    </message>
</context>
<context>
    <name>tervane::app::TrayIcon</name>
    <message>
        <source>&amp;Show Window</source>
        <translation>ウィンドウを表示(&amp;S)</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>終了(&amp;X)</translation>
    </message>
</context>
<context>
    <name>tervane::app::TAboutBox</name>
    <message>
        <source>Version Info</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Version </source>
        <translation>バージョン </translation>
    </message>
    <message>
        <source>(unknown)</source>
        <translation>(不明)</translation>
    </message>
    <message>
        <source>Rapi(ActiveSync) Version : </source>
        <translation>Rapi (ActiveSync) バージョン : </translation>
    </message>
    <message>
        <source>WindowsCE Version : </source>
        <translation>Windows CE バージョン : </translation>
    </message>
    <message>
        <source>DeviceType : </source>
        <translation>デバイスの種類 : </translation>
    </message>
    <message>
        <source>OEM Info : </source>
        <translation>OEM 情報 : </translation>
    </message>
</context>
<context>
    <name>tervane::app::Scheduler</name>
    <message>
        <source>h </source>
        <translation>時間 </translation>
    </message>
    <message>
        <source>m </source>
        <translation>分 </translation>
    </message>
    <message>
        <source>s </source>
        <translation>秒 </translation>
    </message>
</context>
<context>
    <name>tervane::app::EmptyListHint</name>
    <message>
        <source>This device has no jobs yet.</source>
        <translation>このデバイスにはまだジョブがありません。</translation>
    </message>
    <message>
        <source>&amp;Add a Job...</source>
        <translation>ジョブを追加(&amp;A)...</translation>
    </message>
</context>
<context>
    <name>tervane::app::RunReportWindow</name>
    <message><source>Copied</source><translation>コピー</translation></message>
    <message><source>Converted</source><translation>変換</translation></message>
    <message><source>Deleted</source><translation>削除</translation></message>
    <message><source>Other</source><translation>その他</translation></message>
    <message><source>Last Run - %1</source><translation>前回の同期 - %1</translation></message>
    <message><source>Ended %1: %2 copied, %3 converted, %4 deleted, %5 failed, %6 conflicts.</source><translation>%1 に終了: コピー %2、変換 %3、削除 %4、失敗 %5、競合 %6。</translation></message>
    <message><source>&amp;Failures only</source><translation>失敗のみ(&amp;F)</translation></message>
    <message><source>Items of the last run</source><translation>前回の同期の項目</translation></message>
    <message><source>Result</source><translation>結果</translation></message>
    <message><source>Action</source><translation>操作</translation></message>
    <message><source>Item</source><translation>項目</translation></message>
    <message><source>Detail</source><translation>詳細</translation></message>
    <message><source>Failed</source><translation>失敗</translation></message>
    <message><source>Done</source><translation>完了</translation></message>
    <message><source>Session &amp;Log...</source><translation>セッションログ(&amp;L)...</translation></message>
</context>
<context>
    <name>tervane::app::SessionLogViewer</name>
    <message><source>&amp;Job:</source><translation>ジョブ(&amp;J):</translation></message>
    <message><source>&amp;Failures only</source><translation>失敗のみ(&amp;F)</translation></message>
    <message><source>Session log</source><translation>セッションログ</translation></message>
    <message><source>All jobs</source><translation>すべてのジョブ</translation></message>
</context>
</TS>
