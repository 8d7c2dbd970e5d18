<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ko_KR">
<context>
    <name>tervane::dialogs::TDetailViewForm</name>
    <message>
        <source>Detail View</source>
        <translation>Detail View</translation>
    </message>
    <message>
        <source>작업 이름</source>
        <translation>Job Name</translation>
    </message>
    <message>
        <source>파일</source>
        <translation>File</translation>
    </message>
    <message>
        <source>폴더</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>적용</source>
        <translation>Action</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TErShowForm</name>
    <message>
        <source>잘못된 파일</source>
        <translation>Error Files</translation>
    </message>
    <message>
        <source>닫기</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TFolderSelForm</name>
    <message>
        <source>New Folder</source>
        <translation>New Folder</translation>
    </message>
    <message>
        <source>Ce 폴더</source>
        <translation>Device folder</translation>
    </message>
    <message>
        <source>새 폴더</source>
        <translation>New Folder</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>삭제</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>변경</source>
        <translation>&amp;Rename</translation>
    </message>
    <message>
        <source>생성</source>
        <translation>&amp;Create Folder</translation>
    </message>
    <message>
        <source>Explorer에서 열기</source>
        <translation>&amp;Open in File Manager</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Create Folder</source>
        <translation>Create Folder</translation>
    </message>
    <message>
        <source>Deleting Folder</source>
        <translation>Deleting Folder</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TJobForm</name>
    <message>
        <source>Recycle folder on the device</source>
        <translation>Recycle folder on the device</translation>
    </message>
    <message>
        <source>Choose the recycle folder on the device</source>
        <translation>Choose the recycle folder on the device</translation>
    </message>
    <message>
        <source>Choose the PC folder</source>
        <translation>Choose the PC folder</translation>
    </message>
    <message>
        <source>Choose the device folder</source>
        <translation>Choose the device folder</translation>
    </message>
    <message>
        <source>Conversion per file type</source>
        <translation>Conversion per file type</translation>
    </message>
    <message>
        <source>The folder %1 does not exist. Create it?</source>
        <translation>The folder %1 does not exist. Create it?</translation>
    </message>
    <message>
        <source>The folder %1 could not be created.</source>
        <translation>The folder %1 could not be created.</translation>
    </message>
    <message>
        <source>추가</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>편집</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>삭제</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>서브 폴더 회복</source>
        <translation>Include sub-folders</translation>
    </message>
    <message>
        <source>작업 이름</source>
        <translation>Job name</translation>
    </message>
    <message>
        <source>PC 폴더</source>
        <translation>PC folder</translation>
    </message>
    <message>
        <source>PDA 폴더</source>
        <translation>Device folder</translation>
    </message>
    <message>
        <source>대상파일 (Can use Wild Card)</source>
        <translation>Target files (Can use Wild Card)</translation>
    </message>
    <message>
        <source>메인</source>
        <translation>Main</translation>
    </message>
    <message>
        <source>Path Type</source>
        <translation>Path Type</translation>
    </message>
    <message>
        <source> 한 방향 </source>
        <translation> One way </translation>
    </message>
    <message>
        <source>A dialog window is necessary immediately before execution. </source>
        <translation>A dialog window is necessary immediately before execution. </translation>
    </message>
    <message>
        <source>적용</source>
        <translation>Action</translation>
    </message>
    <message>
        <source> 예외시킬 파일 (Can use Wildcard.) </source>
        <translation> Files to exclude (Can use Wildcard.) </translation>
    </message>
    <message>
        <source> 예외 폴더 (Cannot  use Wildcard.) </source>
        <translation> Folders to exclude (Cannot  use Wildcard.) </translation>
    </message>
    <message>
        <source>예외</source>
        <translation>Exceptions</translation>
    </message>
    <message>
        <source>When deleting file,  it move to ...</source>
        <translation>When deleting file,  it move to ...</translation>
    </message>
    <message>
        <source> PC 파일 </source>
        <translation> PC files </translation>
    </message>
    <message>
        <source>Put into Recycle Bin.</source>
        <translation>Put into Recycle Bin.</translation>
    </message>
    <message>
        <source> PDA 파일 </source>
        <translation> Device files </translation>
    </message>
    <message>
        <source>Put into the specified folder.</source>
        <translation>Put into the specified folder.</translation>
    </message>
    <message>
        <source>Deleting Files</source>
        <translation>Deleting Files</translation>
    </message>
    <message>
        <source>Use of conversion</source>
        <translation>Use of conversion</translation>
    </message>
    <message>
        <source>Control filter message as much as possible.</source>
        <translation>Control filter message as much as possible.</translation>
    </message>
    <message>
        <source>전환</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>도움말</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Target File</source>
        <translation>Target File</translation>
    </message>
    <message>
        <source>Exceptive File</source>
        <translation>Exceptive File</translation>
    </message>
    <message>
        <source>Exceptive Dir</source>
        <translation>Exceptive Dir</translation>
    </message>
    <message>
        <source>CE File</source>
        <translation>CE File</translation>
    </message>
    <message>
        <source>PC File</source>
        <translation>PC File</translation>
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
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TPauseForm</name>
    <message>
        <source>PauseForm</source>
        <translation>Confirm Run</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>PC wins</source>
        <translation>PC wins</translation>
    </message>
    <message>
        <source>Device wins</source>
        <translation>Device wins</translation>
    </message>
    <message>
        <source>Skip this time</source>
        <translation>Skip this time</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TProgressForm</name>
    <message>
        <source>Progress on Conversion</source>
        <translation>Progress on Conversion</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TRequestAdminForm</name>
    <message>
        <source>RequestAdmin</source>
        <translation>RequestAdmin</translation>
    </message>
    <message>
        <source>사용자 이름 : </source>
        <translation>User name: </translation>
    </message>
    <message>
        <source>페스워드 : </source>
        <translation>Password: </translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TSelectForm</name>
    <message>
        <source>Select Folder</source>
        <translation>Select Folder</translation>
    </message>
    <message>
        <source>PC 폴더에서</source>
        <translation>From the PC folder</translation>
    </message>
    <message>
        <source>PDA 폴더에서</source>
        <translation>From the device folder</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TWaitForm</name>
    <message>
        <source>대기</source>
        <translation>Please Wait</translation>
    </message>
    <message>
        <source>Getting Folder&apos;s info, now</source>
        <translation>Getting Folder&apos;s info, now</translation>
    </message>
    <message>
        <source>정지</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>tervane::dialogs::TFilterForm</name>
    <message>
        <source>Conversion filters</source>
        <translation>Conversion filters</translation>
    </message>
</context>
</TS>
