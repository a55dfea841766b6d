-- The bonus account of a client: the rest kept on the client row and the payment a write-off becomes.
IF OBJECT_ID(N'dbo.pr_calc_bomusRest') IS NOT NULL
    DROP PROCEDURE dbo.pr_calc_bomusRest
GO
CREATE PROCEDURE dbo.pr_calc_bomusRest @id_client nvarchar(50)
AS
    UPDATE dbo.Clients SET bnrest = ISNULL((SELECT SUM(summa_bonusa) FROM dbo.AA_BONUS WHERE id_clienta = @id_client), 0)
    WHERE ID_Client = @id_client
GO
IF OBJECT_ID(N'dbo.pr_insertPayFromBonus') IS NOT NULL
    DROP PROCEDURE dbo.pr_insertPayFromBonus
GO
-- A write-off of bonuses becomes a payment of the same amount on the client's personal account.
CREATE PROCEDURE dbo.pr_insertPayFromBonus @idbonus uniqueidentifier
AS
BEGIN
    DECLARE @client nvarchar(50), @sum money;
    SELECT @client = id_clienta, @sum = -summa_bonusa FROM dbo.AA_BONUS WHERE idbonus = @idbonus AND idkindoperation = 2;
    IF @client IS NULL OR ISNULL(@sum, 0) <= 0
    BEGIN
        RAISERROR (N'Списание бонусов не найдено', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.AA_B_PAYS (ID_CLIENTA, DTP, TYPEPAY, VL, Userlog, idglobal_Clinic)
    VALUES (@client, GETDATE(), 5, @sum, N'bonus', dbo.getClinicID());
    EXEC dbo.pr_calc_bomusRest @client;
END
GO
