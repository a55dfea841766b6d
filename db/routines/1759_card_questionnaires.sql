-- The owners' questionnaires: whether a client gave an answer, and recording a client's answer (one answer
-- per question and client: an earlier answer to the same question is replaced), with the question's count
-- of clients who answered it.
IF OBJECT_ID(N'dbo.fn_haveOtvetUseraInAnketa') IS NOT NULL
    DROP FUNCTION dbo.fn_haveOtvetUseraInAnketa
GO
CREATE FUNCTION dbo.fn_haveOtvetUseraInAnketa (@id_client varchar(13), @id_otvet uniqueidentifier)
RETURNS bit
AS
BEGIN
    DECLARE @r bit;
    SET @r = 0;
    IF EXISTS (SELECT 1 FROM dbo.xum_anketa_otvet_client WHERE id_client = @id_client AND id_otvet = @id_otvet)
        SET @r = 1;
    RETURN @r;
END
GO
IF OBJECT_ID(N'dbo.pr_insert_otvet_in_anketa') IS NOT NULL
    DROP PROCEDURE dbo.pr_insert_otvet_in_anketa
GO
CREATE PROCEDURE dbo.pr_insert_otvet_in_anketa @id_client varchar(13), @id_otvet uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @id_vopros uniqueidentifier;
    SELECT @id_vopros = id_vopros FROM dbo.xum_anketa_otvet WHERE id_otvet = @id_otvet;
    IF @id_vopros IS NULL
        RETURN;
    DELETE FROM dbo.xum_anketa_otvet_client
    WHERE id_client = @id_client
      AND id_otvet IN (SELECT id_otvet FROM dbo.xum_anketa_otvet WHERE id_vopros = @id_vopros);
    INSERT INTO dbo.xum_anketa_otvet_client (id_rec, id_client, id_otvet, dtwrite)
    VALUES (NEWID(), @id_client, @id_otvet, GETDATE());
    UPDATE dbo.xum_anketa_vopros
    SET cnt = (SELECT COUNT(DISTINCT c.id_client) FROM dbo.xum_anketa_otvet_client c
               JOIN dbo.xum_anketa_otvet o ON o.id_otvet = c.id_otvet
               WHERE o.id_vopros = @id_vopros)
    WHERE id_vopros = @id_vopros;
END
GO
