-- the dispatcher script of the document list: a function created through sp_executesql when missing,
-- altered the same way when present
create table dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE varchar(19), HH_DOC_CODE varchar(5))
insert into HH_HISTORY_DOCUMENTS values ('D-1', 'INV')
GO
 IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[fn_HTML_getInfoDoc]') AND type in (N'FN', N'IF', N'TF', N'FS', N'FT'))
 BEGIN 
 execute dbo.sp_executesql @statement = N' 
 CREATE FUNCTION [dbo].[fn_HTML_getInfoDoc] 
 (  
   	@DOCUM_CODE varchar(19)  
 )  
 RETURNS nvarchar(max) 
 AS  
 BEGIN 
 DECLARE @HH_DOC_CODE varchar(5)  
 Declare @HTML_CODE nvarchar(max) 
 SET @HTML_CODE=''Нет формы HTML для данного документа!''
 SET @HH_DOC_CODE=''''
 SELECT TOP 1 @HH_DOC_CODE=HH_DOC_CODE FROM dbo.HH_HISTORY_DOCUMENTS 
 WHERE DOCUM_CODE=@DOCUM_CODE   
 IF @HH_DOC_CODE=''INV'' BEGIN 
 SET @HTML_CODE=''<b>'' + @HH_DOC_CODE + ''</b>''
           END  
 RETURN @HTML_CODE  
 END 
 ' 
 END  ELSE BEGIN
 execute dbo.sp_executesql @statement = N' 
 ALTER FUNCTION [dbo].[fn_HTML_getInfoDoc] 
 (  
   	@DOCUM_CODE varchar(19)  
 )  
 RETURNS nvarchar(max) 
 AS  
 BEGIN 
 RETURN ''altered''
 END 
 ' 
 END
GO
select dbo.fn_HTML_getInfoDoc('D-1') as a, dbo.fn_HTML_getInfoDoc('none') as b
select COUNT(*) as CNT FROM sysobjects  WHERE NAME LIKE 'fn_HTML%' 
GO
 IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[fn_HTML_getInfoDoc]') AND type in (N'FN', N'IF', N'TF', N'FS', N'FT'))
 print 'missing'
 ELSE
 execute dbo.sp_executesql @statement = N'ALTER FUNCTION [dbo].[fn_HTML_getInfoDoc] (@DOCUM_CODE varchar(19)) RETURNS nvarchar(max) AS BEGIN RETURN ''altered'' END'
GO
select dbo.fn_HTML_getInfoDoc('D-1') as a
-- the table check of the old user tables
IF  EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[HH_HISTORY_DOCUMENTS]') AND type in (N'U')) select 1 as table_exists
select TABLE_NAME from INFORMATION_SCHEMA.TABLES where TABLE_TYPE = 'BASE TABLE'
GO
