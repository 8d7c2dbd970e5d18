<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="ko_KR">
<context>
    <name>tervane::dialogs::TDetailViewForm</name>
    <message>
        <source>Detail View</source>
        <translation>詳細表示</translation>
    </message>
    <message>
        <source>작업 이름</source>
        <translation>ジョブ名</translation>
    </message>
    <message>
        <source>파일</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>폴더</source>
        <translation>フォルダー</translation>
    </message>
    <message>
        <source>적용</source>
        <translation>処理</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TErShowForm</name>
    <message>
        <source>잘못된 파일</source>
        <translation>エラーファイル</translation>
    </message>
    <message>
        <source>닫기</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TFolderSelForm</name>
    <message>
        <source>New Folder</source>
        <translation>新しいフォルダー</translation>
    </message>
    <message>
        <source>Ce 폴더</source>
        <translation>デバイス フォルダー</translation>
    </message>
    <message>
        <source>새 폴더</source>
        <translation>新しいフォルダー</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>삭제</source>
        <translation>削除(&amp;D)</translation>
    </message>
    <message>
        <source>변경</source>
        <translation>名前の変更(&amp;R)</translation>
    </message>
    <message>
        <source>생성</source>
        <translation>フォルダーの作成(&amp;C)</translation>
    </message>
    <message>
        <source>Explorer에서 열기</source>
        <translation>ファイル マネージャーで開く(&amp;O)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Create Folder</source>
        <translation>フォルダーの作成</translation>
    </message>
    <message>
        <source>Deleting Folder</source>
        <translation>フォルダーの削除</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TJobForm</name>
    <message>
        <source>Recycle folder on the device</source>
        <translation>PDA のごみ箱フォルダー</translation>
    </message>
    <message>
        <source>Choose the recycle folder on the device</source>
        <translation>PDA のごみ箱フォルダーを選ぶ</translation>
    </message>
    <message>
        <source>Choose the PC folder</source>
        <translation>PC フォルダーを選ぶ</translation>
    </message>
    <message>
        <source>Choose the device folder</source>
        <translation>PDA フォルダーを選ぶ</translation>
    </message>
    <message>
        <source>Conversion per file type</source>
        <translation>ファイルの種類ごとの変換</translation>
    </message>
    <message>
        <source>The folder %1 does not exist. Create it?</source>
        <translation>フォルダー %1 はありません。作成しますか？</translation>
    </message>
    <message>
        <source>The folder %1 could not be created.</source>
        <translation>フォルダー %1 を作成できませんでした。</translation>
    </message>
    <message>
        <source>추가</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>편집</source>
        <translation>編集</translation>
    </message>
    <message>
        <source>삭제</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>서브 폴더 회복</source>
        <translation>サブフォルダーを含める</translation>
    </message>
    <message>
        <source>작업 이름</source>
        <translation>ジョブ名</translation>
    </message>
    <message>
        <source>PC 폴더</source>
        <translation>PC フォルダー</translation>
    </message>
    <message>
        <source>PDA 폴더</source>
        <translation>デバイス フォルダー</translation>
    </message>
    <message>
        <source>대상파일 (Can use Wild Card)</source>
        <translation>対象ファイル (ワイルドカード使用可)</translation>
    </message>
    <message>
        <source>메인</source>
        <translation>メイン</translation>
    </message>
    <message>
        <source>Path Type</source>
        <translation>同期の方向</translation>
    </message>
    <message>
        <source> 한 방향 </source>
        <translation> 一方向 </translation>
    </message>
    <message>
        <source>A dialog window is necessary immediately before execution. </source>
        <translation>実行の直前に確認のダイアログを表示する</translation>
    </message>
    <message>
        <source>적용</source>
        <translation>動作</translation>
    </message>
    <message>
        <source> 예외시킬 파일 (Can use Wildcard.) </source>
        <translation> 除外するファイル (ワイルドカード使用可) </translation>
    </message>
    <message>
        <source> 예외 폴더 (Cannot  use Wildcard.) </source>
        <translation> 除外するフォルダー (ワイルドカード使用不可) </translation>
    </message>
    <message>
        <source>예외</source>
        <translation>除外</translation>
    </message>
    <message>
        <source>When deleting file,  it move to ...</source>
        <translation>削除するファイルの移動先:</translation>
    </message>
    <message>
        <source> PC 파일 </source>
        <translation> PC のファイル </translation>
    </message>
    <message>
        <source>Put into Recycle Bin.</source>
        <translation>ごみ箱に入れる</translation>
    </message>
    <message>
        <source> PDA 파일 </source>
        <translation> デバイスのファイル </translation>
    </message>
    <message>
        <source>Put into the specified folder.</source>
        <translation>指定したフォルダーに入れる</translation>
    </message>
    <message>
        <source>Deleting Files</source>
        <translation>ファイルの削除</translation>
    </message>
    <message>
        <source>Use of conversion</source>
        <translation>変換を使用する</translation>
    </message>
    <message>
        <source>Control filter message as much as possible.</source>
        <translation>フィルターのメッセージをできるだけ表示しない</translation>
    </message>
    <message>
        <source>전환</source>
        <translation>変換</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>도움말</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Target File</source>
        <translation>対象ファイル</translation>
    </message>
    <message>
        <source>Exceptive File</source>
        <translation>除外するファイル</translation>
    </message>
    <message>
        <source>Exceptive Dir</source>
        <translation>除外するフォルダー</translation>
    </message>
    <message>
        <source>CE File</source>
        <translation>CE ファイル</translation>
    </message>
    <message>
        <source>PC File</source>
        <translation>PC ファイル</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TOneLineEditForm</name>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TPauseForm</name>
    <message>
        <source>PauseForm</source>
        <translation>実行の確認</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>PC wins</source>
        <translation>PC を優先</translation>
    </message>
    <message>
        <source>Device wins</source>
        <translation>デバイスを優先</translation>
    </message>
    <message>
        <source>Skip this time</source>
        <translation>今回はスキップ</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TProgressForm</name>
    <message>
        <source>Progress on Conversion</source>
        <translation>変換の進行状況</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>情報</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TRequestAdminForm</name>
    <message>
        <source>RequestAdmin</source>
        <translation>管理者の資格情報</translation>
    </message>
    <message>
        <source>사용자 이름 : </source>
        <translation>ユーザー名: </translation>
    </message>
    <message>
        <source>페스워드 : </source>
        <translation>パスワード: </translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TSelectForm</name>
    <message>
        <source>Select Folder</source>
        <translation>フォルダーの選択</translation>
    </message>
    <message>
        <source>PC 폴더에서</source>
        <translation>PC フォルダーから</translation>
    </message>
    <message>
        <source>PDA 폴더에서</source>
        <translation>デバイス フォルダーから</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TWaitForm</name>
    <message>
        <source>대기</source>
        <translation>お待ちください</translation>
    </message>
    <message>
        <source>Getting Folder&apos;s info, now</source>
        <translation>フォルダーの情報を取得しています</translation>
    </message>
    <message>
        <source>정지</source>
        <translation>中止</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TFilterForm</name>
    <message>
        <source>Conversion filters</source>
        <translation>変換フィルター</translation>
    </message>
</context>
</TS>
