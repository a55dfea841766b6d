-- The laboratory worksheets: their list and writers, a worksheet's parameters, the kind's fields added as
-- parameters, a parameter's writer and its delete.
IF OBJECT_ID(N'dbo.prsyslab_seeListWorkSheets') IS NOT NULL
    DROP PROCEDURE dbo.prsyslab_seeListWorkSheets
GO
CREATE PROCEDURE dbo.prsyslab_seeListWorkSheets
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idWorkSheet, NameWorkSheet, DiscrWorkSheet, isActive, idTypeRaspolParams, hh_doc_code, dtCreate
    FROM dbo.mklab_workSheets
    ORDER BY NameWorkSheet;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_mklab_workSheets') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_mklab_workSheets
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_mklab_workSheets
    @idWorkSheet uniqueidentifier,
    @NameWorkSheet nvarchar(250),
    @DiscrWorkSheet nvarchar(500),
    @isActive bit,
    @idTypeRaspolParams int,
    @hh_doc_code nvarchar(10),
    @dtCreate datetime
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.mklab_workSheets (idWorkSheet, NameWorkSheet, DiscrWorkSheet, isActive, idTypeRaspolParams,
                                      hh_doc_code, dtCreate)
    VALUES (@idWorkSheet, @NameWorkSheet, @DiscrWorkSheet, ISNULL(@isActive, 0), @idTypeRaspolParams, @hh_doc_code,
            ISNULL(@dtCreate, getdate()));
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_mklab_workSheets') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_mklab_workSheets
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_mklab_workSheets
    @idWorkSheet uniqueidentifier,
    @NameWorkSheet nvarchar(250),
    @DiscrWorkSheet nvarchar(500),
    @isActive bit,
    @idTypeRaspolParams int,
    @hh_doc_code nvarchar(10),
    @dtCreate datetime
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.mklab_workSheets
       SET NameWorkSheet = @NameWorkSheet, DiscrWorkSheet = @DiscrWorkSheet, isActive = @isActive,
           idTypeRaspolParams = @idTypeRaspolParams, hh_doc_code = @hh_doc_code
     WHERE idWorkSheet = @idWorkSheet;
END
GO
IF OBJECT_ID(N'dbo.prsyslab_seeListWorkSheetParams') IS NOT NULL
    DROP PROCEDURE dbo.prsyslab_seeListWorkSheetParams
GO
CREATE PROCEDURE dbo.prsyslab_seeListWorkSheetParams
    @idWorkSheet uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idWorkParam, hh_doc_code, nameField, nRow, nCol, CaptionParam
    FROM dbo.mklab_workSheetParams
    WHERE idWorkSheet = @idWorkSheet
    ORDER BY nRow, nCol, nameField;
END
GO
-- The kind's described fields not yet on the worksheet, one row each, in their order.
IF OBJECT_ID(N'dbo.prsys_lab_AddDocumentFieldsIn_workSheetParams') IS NOT NULL
    DROP PROCEDURE dbo.prsys_lab_AddDocumentFieldsIn_workSheetParams
GO
CREATE PROCEDURE dbo.prsys_lab_AddDocumentFieldsIn_workSheetParams
    @idWorkSheet uniqueidentifier,
    @hh_doc_Code nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @last int = (SELECT ISNULL(MAX(nRow), 0) FROM dbo.mklab_workSheetParams WHERE idWorkSheet = @idWorkSheet);
    INSERT INTO dbo.mklab_workSheetParams (idWorkParam, idWorkSheet, hh_doc_code, nameField, nRow, nCol, CaptionParam)
    SELECT NEWID(), @idWorkSheet, g.HH_DOC_CODE, g.HH_NAMEFIELD,
           @last + ROW_NUMBER() OVER (ORDER BY g.id), 1, g.HH_DISCRFIELD
    FROM dbo.cfg_MKUSER_GLOBAL g
    WHERE g.HH_DOC_CODE = @hh_doc_Code
      AND NOT EXISTS (SELECT 1 FROM dbo.mklab_workSheetParams p
                      WHERE p.idWorkSheet = @idWorkSheet AND p.nameField = g.HH_NAMEFIELD);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_mklab_workSheetParams') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_mklab_workSheetParams
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_mklab_workSheetParams
    @idWorkParam uniqueidentifier,
    @idWorkSheet uniqueidentifier,
    @hh_doc_code nvarchar(10),
    @nameField nvarchar(128),
    @nRow int,
    @nCol int,
    @CaptionParam nvarchar(250)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.mklab_workSheetParams SET nRow = @nRow, nCol = @nCol, CaptionParam = @CaptionParam
    WHERE idWorkParam = @idWorkParam;
END
GO
IF OBJECT_ID(N'dbo.prsyslab_del_WorkSheetParam') IS NOT NULL
    DROP PROCEDURE dbo.prsyslab_del_WorkSheetParam
GO
CREATE PROCEDURE dbo.prsyslab_del_WorkSheetParam
    @idWorkParam uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.mklab_workSheetParams WHERE idWorkParam = @idWorkParam;
END
GO
