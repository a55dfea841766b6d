-- The card's document commands: whether the animal is in hospital, deleting a document, copying one into a
-- new document, taking a visit off the waiting list, and the correction of a card's old documents.

-- In hospital: a stay (QSG, QSI) of the card in the clinic, not deleted, without a discharge (QSV) under it.
IF OBJECT_ID(N'dbo.prsys_pit_checkPetInPit') IS NOT NULL
    DROP PROCEDURE dbo.prsys_pit_checkPetInPit
GO
CREATE PROCEDURE dbo.prsys_pit_checkPetInPit
    @idKart nvarchar(50),
    @idglobal_Clinic uniqueidentifier,
    @isPetInPit bit OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SET @isPetInPit = 0;
    IF EXISTS (SELECT 1 FROM dbo.repl_hh_history_documents s
               WHERE s.IDKART = @idKart AND s.idglobal_clinic = @idglobal_Clinic
                 AND s.HH_DOC_CODE IN (N'QSG', N'QSI') AND ISNULL(s.isDell, 0) = 0
                 AND NOT EXISTS (SELECT 1 FROM dbo.repl_hh_history_documents v
                                 WHERE v.docum_code_p = s.docum_code AND v.idglobal_clinic = s.idglobal_clinic
                                   AND v.HH_DOC_CODE = N'QSV' AND ISNULL(v.isDell, 0) = 0))
        SET @isPetInPit = 1;
END
GO
-- Deleting a document of the database's own clinic marks it deleted (the journal shows it as such).
IF OBJECT_ID(N'dbo.pr_DelDocumByCode') IS NOT NULL
    DROP PROCEDURE dbo.pr_DelDocumByCode
GO
CREATE PROCEDURE dbo.pr_DelDocumByCode
    @docum_code nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_hh_history_documents SET isDell = 1, dtLastEdit = GETDATE()
    WHERE docum_code = @docum_code AND idglobal_clinic = dbo.getClinicID();
END
GO
-- A copy of a document as a new document of the same kind, parent and card: the next number of the clinic's
-- generator, a new global code, the operator and today's date; its data row (repl_ + the kind's mTableName)
-- with every value but the number. Without a generator or a document nothing is made and an error is raised.
IF OBJECT_ID(N'dbo.prsys_kiosk_copy_karta_document') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_copy_karta_document
GO
CREATE PROCEDURE dbo.prsys_kiosk_copy_karta_document
    @docum_code nvarchar(50),
    @idglobal_clinic uniqueidentifier,
    @idOperator int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @kind nvarchar(10), @table nvarchar(128), @value int, @prefix nvarchar(20), @new nvarchar(50);
    DECLARE @cols nvarchar(max), @pos int, @last int, @sql nvarchar(max);
    SELECT @kind = HH_DOC_CODE FROM dbo.repl_hh_history_documents
    WHERE docum_code = @docum_code AND idglobal_clinic = @idglobal_clinic;
    IF @kind IS NULL
    BEGIN
        RAISERROR(N'The document is not found', 16, 1);
        RETURN;
    END
    SELECT @table = N'repl_' + mTableName FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = @kind;
    BEGIN TRAN;
    UPDATE dbo.sys_code_generators SET lastValue = lastValue + 1
    WHERE idglobal_Clinic = @idglobal_clinic AND idNameTab = N'hh_history_documents';
    SELECT @value = lastValue, @prefix = prefix FROM dbo.sys_code_generators
    WHERE idglobal_Clinic = @idglobal_clinic AND idNameTab = N'hh_history_documents';
    IF @value IS NULL
    BEGIN
        ROLLBACK TRAN;
        RAISERROR(N'The clinic has no document number generator', 16, 1);
        RETURN;
    END
    SET @new = ISNULL(@prefix, N'') + CAST(@value AS nvarchar(20));
    INSERT INTO dbo.repl_hh_history_documents (idglobal_clinic, docum_code, docum_code_p, HH_DOC_CODE, IDKART,
        IDKart_P, DatDoc, isDell, gl_docum_code, TDOC, N_US_KINDVIS, iddoctor, idclinik_p, idOperator, dtLastEdit,
        IDAssistent, IDLECHDOCTOR, IDSLU, IDPROGNOS)
    SELECT idglobal_clinic, @new, docum_code_p, HH_DOC_CODE, IDKART, IDKart_P, GETDATE(), 0, NEWID(), TDOC,
        N_US_KINDVIS, iddoctor, idclinik_p, @idOperator, GETDATE(), IDAssistent, IDLECHDOCTOR, IDSLU, IDPROGNOS
    FROM dbo.repl_hh_history_documents
    WHERE docum_code = @docum_code AND idglobal_clinic = @idglobal_clinic;
    IF @table IS NOT NULL AND OBJECT_ID(N'dbo.' + QUOTENAME(@table)) IS NOT NULL
    BEGIN
        SET @cols = N'';
        SELECT @pos = MIN(ORDINAL_POSITION), @last = MAX(ORDINAL_POSITION)
        FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = N'dbo' AND TABLE_NAME = @table;
        WHILE @pos <= @last
        BEGIN
            SELECT @cols = @cols + N', ' + QUOTENAME(COLUMN_NAME)
            FROM INFORMATION_SCHEMA.COLUMNS
            WHERE TABLE_SCHEMA = N'dbo' AND TABLE_NAME = @table AND ORDINAL_POSITION = @pos
              AND COLUMN_NAME <> N'DOCUM_CODE';
            SET @pos = @pos + 1;
        END
        SET @sql = N'INSERT INTO dbo.' + QUOTENAME(@table) + N' (DOCUM_CODE' + @cols + N') SELECT @new'
            + @cols + N' FROM dbo.' + QUOTENAME(@table) + N' WHERE DOCUM_CODE = @code AND idglobal_clinic = @clinic';
        EXEC sp_executesql @sql, N'@new nvarchar(50), @code nvarchar(50), @clinic uniqueidentifier', @new = @new,
            @code = @docum_code, @clinic = @idglobal_clinic;
    END
    COMMIT TRAN;
END
GO
-- Taking a visit off the waiting list.
IF OBJECT_ID(N'dbo.pr_MoveDocumentFromWaitSheet') IS NOT NULL
    DROP PROCEDURE dbo.pr_MoveDocumentFromWaitSheet
GO
CREATE PROCEDURE dbo.pr_MoveDocumentFromWaitSheet
    @docum_code nvarchar(50),
    @idglobal_Clinic uniqueidentifier,
    @UserLog nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_hh_history_documents SET rsp_isSet = 0, dtLastEdit = GETDATE(),
        idOperator = ISNULL((SELECT TOP 1 u.IDDoctor FROM dbo.repl_mkuser u
                             WHERE u.idglobal_clinic = @idglobal_Clinic AND u.mklog = @UserLog), idOperator)
    WHERE docum_code = @docum_code AND idglobal_clinic = @idglobal_Clinic;
END
GO
-- The old documents of a card written before the card's code had its two columns: each takes the other's.
IF OBJECT_ID(N'dbo.prsys_correct_old_history_documents') IS NOT NULL
    DROP PROCEDURE dbo.prsys_correct_old_history_documents
GO
CREATE PROCEDURE dbo.prsys_correct_old_history_documents
    @idglobal_Clinic uniqueidentifier,
    @idKart nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_hh_history_documents SET IDKART = IDKart_P
    WHERE idglobal_clinic = @idglobal_Clinic AND IDKART IS NULL AND IDKart_P = @idKart;
    UPDATE dbo.repl_hh_history_documents SET IDKart_P = IDKART
    WHERE idglobal_clinic = @idglobal_Clinic AND IDKart_P IS NULL AND IDKART = @idKart;
END
GO
