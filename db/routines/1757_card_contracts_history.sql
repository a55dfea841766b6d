-- The client's legal documents for the contracts tree and the agreement history: the contracts of a
-- client, the agreements of a contract and the informed consents of an agreement, each with its print
-- type and author; a new consent; the termination of a contract (with all its agreements) or of one
-- agreement, by a reason chosen (its key) or typed (its text); the printed consent.
IF OBJECT_ID(N'dbo.prsys_dogovors_legaldocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_dogovors_legaldocument
GO
CREATE PROCEDURE dbo.prsys_dogovors_legaldocument @idClienta nvarchar(50), @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT D.iddogovora, D.dtwrite, D.ID_CLIENTA, D.sost, D.dt_rastor,
           CAST('{CB3749C7-AD7C-40A2-8FE8-026EC9EE7C7A}' AS uniqueidentifier) AS iddocumenttype,
           (SELECT TOP 1 U.NameDoc FROM dbo.mkuser U WHERE U.IDDoctor = D.whomake) AS AvtorMake
    FROM dbo.xum_dogovors D
    WHERE D.ID_CLIENTA = @idClienta
    ORDER BY D.dtwrite DESC;
END
GO
IF OBJECT_ID(N'dbo.prsys_dogovors_legaldocument_dops') IS NOT NULL
    DROP PROCEDURE dbo.prsys_dogovors_legaldocument_dops
GO
CREATE PROCEDURE dbo.prsys_dogovors_legaldocument_dops @iddogovora int, @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT S.id_dopsoglash, S.dtwrite, S.IDKART, S.sost, S.dt_rastor,
           CAST('{D3D9A4F9-6F88-4667-A1D9-7ACC747FD983}' AS uniqueidentifier) AS iddocumenttype,
           (SELECT TOP 1 U.NameDoc FROM dbo.mkuser U WHERE U.IDDoctor = S.whomake) AS AvtorMake
    FROM dbo.xum_dopsoglash S
    WHERE S.iddogovora = @iddogovora
    ORDER BY S.dtwrite DESC;
END
GO
IF OBJECT_ID(N'dbo.prsys_dogovors_legaldocument_infosoglas') IS NOT NULL
    DROP PROCEDURE dbo.prsys_dogovors_legaldocument_infosoglas
GO
CREATE PROCEDURE dbo.prsys_dogovors_legaldocument_infosoglas @id_dopsoglashenie uniqueidentifier,
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT I.id_infosoglas, I.iddocumenttype, I.dt, T.namedocument
    FROM dbo.xum_infosoglas I
    LEFT JOIN dbo.xum_listtypesdocuments T ON T.iddocumenttype = I.iddocumenttype
    WHERE I.id_dopsoglash = @id_dopsoglashenie
    ORDER BY I.dt DESC;
END
GO
IF OBJECT_ID(N'dbo.pr_insert_inform_soglasie') IS NOT NULL
    DROP PROCEDURE dbo.pr_insert_inform_soglasie
GO
CREATE PROCEDURE dbo.pr_insert_inform_soglasie @iddoctor int, @id_dopsoglash uniqueidentifier,
    @iddocumenttype uniqueidentifier
AS
    INSERT INTO dbo.xum_infosoglas (id_infosoglas, id_dopsoglash, iddocumenttype, dt, iddoctor)
    VALUES (NEWID(), @id_dopsoglash, @iddocumenttype, GETDATE(), @iddoctor)
GO
IF OBJECT_ID(N'dbo.pr_rastorshenie_dogovora') IS NOT NULL
    DROP PROCEDURE dbo.pr_rastorshenie_dogovora
GO
-- The contract and every agreement under it end today; the client has no current contract then.
CREATE PROCEDURE dbo.pr_rastorshenie_dogovora @iddogovora int, @id_rastor uniqueidentifier, @prim_rastor nvarchar(150),
    @iddoctor int
AS
BEGIN
    UPDATE dbo.xum_dogovors SET dt_rastor = GETDATE(), whorastor = @iddoctor, id_rastor = @id_rastor,
        prim_rastor = @prim_rastor
    WHERE iddogovora = @iddogovora;
    UPDATE dbo.xum_dopsoglash SET dt_rastor = GETDATE(), whorastor = @iddoctor, id_rastor = @id_rastor,
        prim_rastor = @prim_rastor
    WHERE iddogovora = @iddogovora AND dt_rastor IS NULL;
    UPDATE dbo.Pacients SET id_dopsoglash = NULL
    WHERE id_dopsoglash IN (SELECT id_dopsoglash FROM dbo.xum_dopsoglash WHERE iddogovora = @iddogovora);
    UPDATE dbo.Clients SET iddogovora = NULL WHERE iddogovora = @iddogovora;
END
GO
IF OBJECT_ID(N'dbo.pr_rastorshenie_dopsoglash') IS NOT NULL
    DROP PROCEDURE dbo.pr_rastorshenie_dopsoglash
GO
CREATE PROCEDURE dbo.pr_rastorshenie_dopsoglash @id_dopsoglash uniqueidentifier, @id_rastor uniqueidentifier,
    @prim_rastor nvarchar(150), @iddoctor int
AS
BEGIN
    UPDATE dbo.xum_dopsoglash SET dt_rastor = GETDATE(), whorastor = @iddoctor, id_rastor = @id_rastor,
        prim_rastor = @prim_rastor
    WHERE id_dopsoglash = @id_dopsoglash AND dt_rastor IS NULL;
    UPDATE dbo.Pacients SET id_dopsoglash = NULL WHERE id_dopsoglash = @id_dopsoglash;
END
GO
IF OBJECT_ID(N'dbo.fn_HTML_MYINFO_SOGLASIE') IS NOT NULL
    DROP FUNCTION dbo.fn_HTML_MYINFO_SOGLASIE
GO
-- The printed informed consent: its type, date and agreement.
CREATE FUNCTION dbo.fn_HTML_MYINFO_SOGLASIE (@id_infosoglas uniqueidentifier)
RETURNS nvarchar(max)
AS
BEGIN
    DECLARE @s nvarchar(max);
    SELECT @s = N'<html><body><h3>' + ISNULL(T.namedocument, N'') + N'</h3><p>' +
                ISNULL(CONVERT(nvarchar(10), I.dt, 104), N'') + N'</p><p>' + ISNULL(S.IDKART, N'') + N'</p></body></html>'
    FROM dbo.xum_infosoglas I
    LEFT JOIN dbo.xum_listtypesdocuments T ON T.iddocumenttype = I.iddocumenttype
    LEFT JOIN dbo.xum_dopsoglash S ON S.id_dopsoglash = I.id_dopsoglash
    WHERE I.id_infosoglas = @id_infosoglas;
    RETURN @s;
END
GO
