-- The client's contract and the additional agreements of the animal cards: concluding (state 1),
-- signing (state 2), cancelling the signing, and the agreement's printed text.
IF OBJECT_ID(N'dbo.pr_insert_dogovor_Sost1') IS NOT NULL
    DROP PROCEDURE dbo.pr_insert_dogovor_Sost1
GO
-- A new contract of the client, waiting for the signature; it becomes the client's current one.
CREATE PROCEDURE dbo.pr_insert_dogovor_Sost1 @id_client nvarchar(50), @iddoctor int, @idselforg nvarchar(50)
AS
BEGIN
    INSERT INTO dbo.xum_dogovors (sost, dtwrite, ID_CLIENTA, idselforg, whomake)
    VALUES (1, GETDATE(), @id_client, @idselforg, @iddoctor);
    UPDATE dbo.Clients SET iddogovora = SCOPE_IDENTITY() WHERE ID_Client = @id_client;
END
GO
IF OBJECT_ID(N'dbo.pr_insert_dogovor_Sost2') IS NOT NULL
    DROP PROCEDURE dbo.pr_insert_dogovor_Sost2
GO
CREATE PROCEDURE dbo.pr_insert_dogovor_Sost2 @iddogovora int
AS
    UPDATE dbo.xum_dogovors SET sost = 2, dtwrite = GETDATE() WHERE iddogovora = @iddogovora AND sost = 1
GO
IF OBJECT_ID(N'dbo.pr_otmena_dogovora') IS NOT NULL
    DROP PROCEDURE dbo.pr_otmena_dogovora
GO
-- A contract still waiting for the signature is dropped with its agreements; the client has none then.
CREATE PROCEDURE dbo.pr_otmena_dogovora @iddogovora int
AS
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.xum_dogovors WHERE iddogovora = @iddogovora AND sost = 1) RETURN;
    UPDATE dbo.Pacients SET id_dopsoglash = NULL
    WHERE id_dopsoglash IN (SELECT id_dopsoglash FROM dbo.xum_dopsoglash WHERE iddogovora = @iddogovora);
    DELETE FROM dbo.xum_dopsoglash WHERE iddogovora = @iddogovora;
    UPDATE dbo.Clients SET iddogovora = NULL WHERE iddogovora = @iddogovora;
    DELETE FROM dbo.xum_dogovors WHERE iddogovora = @iddogovora;
END
GO
IF OBJECT_ID(N'dbo.pr_insert_dopsoglash_Sost1') IS NOT NULL
    DROP PROCEDURE dbo.pr_insert_dopsoglash_Sost1
GO
-- A new agreement of the animal card to the client's current contract; it becomes the card's current one.
CREATE PROCEDURE dbo.pr_insert_dopsoglash_Sost1 @idkart nvarchar(50), @id_client nvarchar(50), @iddoctor int
AS
BEGIN
    DECLARE @dog int, @id uniqueidentifier = NEWID();
    SELECT @dog = iddogovora FROM dbo.Clients WHERE ID_Client = @id_client;
    IF @dog IS NULL RETURN;
    INSERT INTO dbo.xum_dopsoglash (id_dopsoglash, iddogovora, sost, dtwrite, IDKART, idglobal_clinic, whomake)
    VALUES (@id, @dog, 1, GETDATE(), @idkart, dbo.getClinicID(), @iddoctor);
    UPDATE dbo.Pacients SET id_dopsoglash = @id WHERE IDKART = @idkart;
END
GO
IF OBJECT_ID(N'dbo.pr_insert_dopsoglash_Sost2') IS NOT NULL
    DROP PROCEDURE dbo.pr_insert_dopsoglash_Sost2
GO
CREATE PROCEDURE dbo.pr_insert_dopsoglash_Sost2 @id_dopsoglash uniqueidentifier
AS
    UPDATE dbo.xum_dopsoglash SET sost = 2, dtwrite = GETDATE() WHERE id_dopsoglash = @id_dopsoglash AND sost = 1
GO
IF OBJECT_ID(N'dbo.fn_HTML_MYDOPSOGLASHENIE') IS NOT NULL
    DROP FUNCTION dbo.fn_HTML_MYDOPSOGLASHENIE
GO
-- The printed agreement: its number, date, contract and the clinic's logo.
CREATE FUNCTION dbo.fn_HTML_MYDOPSOGLASHENIE (@id_dopsoglash uniqueidentifier, @logo nvarchar(250))
RETURNS nvarchar(max)
AS
BEGIN
    DECLARE @s nvarchar(max);
    SELECT TOP 1 @s = N'<html><body><img src="' + @logo + N'"/><h1>Дополнительное соглашение №' + ISNULL(A1.IDKART, N'') +
        N'</h1><p>к договору №' + ISNULL(A2.ID_CLIENTA, N'') + N' от ' + ISNULL(CONVERT(nvarchar(10), A1.dtwrite, 104), N'') +
        N'</p></body></html>'
    FROM dbo.xum_dopsoglash A1 LEFT JOIN dbo.xum_dogovors A2 ON A2.iddogovora = A1.iddogovora
    WHERE A1.id_dopsoglash = @id_dopsoglash;
    RETURN @s;
END
GO
