-- The calls of a card: the database's time of a call, the phones of
-- the owner of a card, the themes and states of a clinic and the views of the call history.
-- The columns the call window writes (the table is the journal's; the journal reads IDKART).
IF COL_LENGTH(N'dbo.repl_HH_HISTORY_CALLS', N'IDKART_P') IS NULL
    ALTER TABLE dbo.repl_HH_HISTORY_CALLS ADD IDKART_P varchar(13) NULL
GO
IF COL_LENGTH(N'dbo.repl_HH_HISTORY_CALLS', N'inoutput') IS NULL
    ALTER TABLE dbo.repl_HH_HISTORY_CALLS ADD inoutput bit NULL
GO
IF COL_LENGTH(N'dbo.repl_HH_HISTORY_CALLS', N'idtemacall') IS NULL
    ALTER TABLE dbo.repl_HH_HISTORY_CALLS ADD idtemacall uniqueidentifier NULL
GO
IF COL_LENGTH(N'dbo.repl_HH_HISTORY_CALLS', N'idsost') IS NULL
    ALTER TABLE dbo.repl_HH_HISTORY_CALLS ADD idsost uniqueidentifier NULL
GO
IF COL_LENGTH(N'dbo.repl_HH_HISTORY_CALLS', N'txtcall') IS NULL
    ALTER TABLE dbo.repl_HH_HISTORY_CALLS ADD txtcall nvarchar(1000) NULL
GO
IF COL_LENGTH(N'dbo.repl_HH_HISTORY_CALLS', N'callnomber') IS NULL
    ALTER TABLE dbo.repl_HH_HISTORY_CALLS ADD callnomber nvarchar(100) NULL
GO
IF COL_LENGTH(N'dbo.repl_HH_HISTORY_CALLS', N'id_avtor_global') IS NULL
    ALTER TABLE dbo.repl_HH_HISTORY_CALLS ADD id_avtor_global uniqueidentifier NULL
GO
IF OBJECT_ID(N'dbo.fn_GateDate') IS NOT NULL
    DROP FUNCTION dbo.fn_GateDate
GO
CREATE FUNCTION dbo.fn_GateDate ()
RETURNS datetime
AS
BEGIN
    RETURN GETDATE();
END
GO
IF OBJECT_ID(N'dbo.prsys_call_list_tels_by_petCard') IS NOT NULL
    DROP PROCEDURE dbo.prsys_call_list_tels_by_petCard
GO
-- The phones of the owner of an animal card: the clinic's row, else the own base's.
CREATE PROCEDURE dbo.prsys_call_list_tels_by_petCard @petCard nvarchar(50), @idglobal_clinic uniqueidentifier
AS
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.repl_Pacients WHERE IDKART = @petCard AND idglobal_clinic = @idglobal_clinic)
        SELECT NULLIF(LTRIM(RTRIM(C.Tel_dom)), N'') AS Tel_dom, NULLIF(LTRIM(RTRIM(C.tel_sot)), N'') AS Tel_sot,
            NULLIF(LTRIM(RTRIM(C.Tel_rab)), N'') AS Tel_rab, CAST(NULL AS nvarchar(50)) AS Fax
        FROM dbo.repl_Pacients P JOIN dbo.repl_Clients C ON C.ID_CLIENT = P.ID_CLIENT AND C.idglobal_clinic = P.idglobal_clinic
        WHERE P.IDKART = @petCard AND P.idglobal_clinic = @idglobal_clinic;
    ELSE
        SELECT NULLIF(LTRIM(RTRIM(C.Tel_dom)), N'') AS Tel_dom, NULLIF(LTRIM(RTRIM(C.tel_sot)), N'') AS Tel_sot,
            NULLIF(LTRIM(RTRIM(C.Tel_rab)), N'') AS Tel_rab, NULLIF(LTRIM(RTRIM(C.Fax)), N'') AS Fax
        FROM dbo.Pacients P JOIN dbo.Clients C ON C.ID_Client = P.ID_Client
        WHERE P.IDKART = @petCard;
END
GO
IF OBJECT_ID(N'dbo.prsys_call_list_repl_spc_temacall') IS NOT NULL
    DROP PROCEDURE dbo.prsys_call_list_repl_spc_temacall
GO
CREATE PROCEDURE dbo.prsys_call_list_repl_spc_temacall @idglobal_clinic uniqueidentifier
AS
    SELECT idtemacall, ntemacall FROM dbo.repl_spc_temacall
    WHERE idglobal_clinic = @idglobal_clinic OR idglobal_clinic IS NULL ORDER BY ntemacall
GO
IF OBJECT_ID(N'dbo.prsys_call_list_repl_spc_sostcall') IS NOT NULL
    DROP PROCEDURE dbo.prsys_call_list_repl_spc_sostcall
GO
CREATE PROCEDURE dbo.prsys_call_list_repl_spc_sostcall @idglobal_clinic uniqueidentifier
AS
    SELECT idsostcall, nsostcall FROM dbo.repl_spc_sostcall
    WHERE idglobal_clinic = @idglobal_clinic OR idglobal_clinic IS NULL ORDER BY nsostcall
GO
IF OBJECT_ID(N'dbo.repl_VV_HISTORY_CALL') IS NOT NULL
    DROP VIEW dbo.repl_VV_HISTORY_CALL
GO
-- The calls of every clinic with their theme, state and author.
CREATE VIEW dbo.repl_VV_HISTORY_CALL
AS
SELECT A1.IDCALL, ISNULL(A1.IDKART_P, A1.IDKART) AS IDKART_P, A1.DTCALL, A1.inoutput, A1.idtemacall, A1.idsost,
    A1.txtcall, A1.callnomber, A1.idglobal_clinic, A1.id_avtor_global, A2.ntemacall, A3.nsostcall, A4.NameDoc
FROM dbo.repl_HH_HISTORY_CALLS A1
LEFT JOIN dbo.repl_spc_temacall A2 ON A2.idtemacall = A1.idtemacall
LEFT JOIN dbo.repl_spc_sostcall A3 ON A3.idsostcall = A1.idsost
LEFT JOIN dbo.repl_mkuser A4 ON A4.id_mklog_global = A1.id_avtor_global
GO
IF OBJECT_ID(N'dbo.VV_HISTORY_CALL') IS NOT NULL
    DROP VIEW dbo.VV_HISTORY_CALL
GO
-- The calls of the own clinic.
CREATE VIEW dbo.VV_HISTORY_CALL
AS
SELECT * FROM dbo.repl_VV_HISTORY_CALL WHERE idglobal_clinic = dbo.getClinicID()
GO
-- The numbered reference books under the name the call window's F3 reads them by (the table is the
-- documents' cfg_AA_SS_TABLES), with the description and the mark column the list of reference books shows.
IF OBJECT_ID(N'dbo.AA_SS_TABLES') IS NOT NULL
    DROP VIEW dbo.AA_SS_TABLES
GO
CREATE VIEW dbo.AA_SS_TABLES AS
SELECT SPR_CODE, SS_NAME, SS_CAPTION, SS_DISCR, SGS FROM dbo.cfg_AA_SS_TABLES
GO
