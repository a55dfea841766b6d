-- The lists of the catalogue's results grid and the move of a client from the preliminary base.
IF OBJECT_ID(N'dbo.fn_recept_cards_of_period') IS NOT NULL
    DROP FUNCTION dbo.fn_recept_cards_of_period
GO
-- The cards of a branch entered in a period, with the client's balance (RESTMONEY) and the marks'
-- columns of the grid.
CREATE FUNCTION dbo.fn_recept_cards_of_period (@idfilial int, @dtbeg datetime, @dtend datetime)
RETURNS TABLE
AS
RETURN (
    SELECT p.IDKART, p.SHORTNAME, c.FAMIL, c.tel_sot, p.NewPole AS dtcreate, c.bnrest AS RESTMONEY,
           CAST(0 AS money) AS SUSLO, p.ExLetal, CAST(c.ISCALL AS bit) AS IsCall, '' AS sGFG, '' AS SGS
    FROM dbo.repl_Pacients p
    LEFT JOIN dbo.repl_Clients c ON c.idglobal_clinic = p.idglobal_clinic AND c.ID_CLIENT = p.ID_CLIENT
    WHERE p.idglobal_clinic = dbo.getClinicID() AND (p.idClinik = @idfilial OR p.idClinik IS NULL)
      AND p.NewPole BETWEEN @dtbeg AND @dtend
)
GO
IF OBJECT_ID(N'dbo.fn_recept_preliminary_clients') IS NOT NULL
    DROP FUNCTION dbo.fn_recept_preliminary_clients
GO
-- The clients of the preliminary base not moved yet, with their animals counted.
CREATE FUNCTION dbo.fn_recept_preliminary_clients ()
RETURNS TABLE
AS
RETURN (
    SELECT c.idpred_client, c.FAMIL, c.tel_sot, c.dtcreate,
           (SELECT COUNT(*) FROM dbo.xum_pred_Pacients p WHERE p.idpred_Client = c.idpred_Client) AS pets
    FROM dbo.xum_pred_Clients c
    WHERE c.fst_global_Client IS NULL
)
GO
IF OBJECT_ID(N'dbo.pr_Transform_Client_AllPacients_From_PredvaritBase') IS NOT NULL
    DROP PROCEDURE dbo.pr_Transform_Client_AllPacients_From_PredvaritBase
GO
-- Moves a preliminary client with his animals into the main base of the current clinic: a client and one
-- card per animal, coded from the preliminary keys; the preliminary row keeps the client it became. A
-- client moved before, or not in the preliminary base, raises.
CREATE PROCEDURE dbo.pr_Transform_Client_AllPacients_From_PredvaritBase @idpred_client uniqueidentifier,
    @idoperator int
AS
BEGIN
    DECLARE @clinic uniqueidentifier;
    DECLARE @idcl varchar(13);
    SET @clinic = dbo.getClinicID();
    IF NOT EXISTS (SELECT 1 FROM dbo.xum_pred_Clients WHERE idpred_Client = @idpred_client)
    BEGIN
        RAISERROR (N'Клиент не найден в предварительной базе', 16, 1);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM dbo.xum_pred_Clients WHERE idpred_Client = @idpred_client AND fst_global_Client IS NOT NULL)
    BEGIN
        RAISERROR (N'Клиент уже перенесен в основную базу', 16, 1);
        RETURN;
    END
    SET @idcl = 'PB-' + LEFT(REPLACE(CAST(@idpred_client AS varchar(36)), '-', ''), 10);
    INSERT INTO dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, tel_sot, DataPrihoda, NewPole, IDWhoDo)
    SELECT @clinic, @idcl, FAMIL, tel_sot, GETDATE(), GETDATE(), @idoperator
    FROM dbo.xum_pred_Clients WHERE idpred_Client = @idpred_client;
    INSERT INTO dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME, ID_Vid, IDWhoDo, NewPole)
    SELECT @clinic, 'PK-' + LEFT(REPLACE(CAST(idpred_Pacient AS varchar(36)), '-', ''), 10), @idcl, SHORTNAME,
           ID_Vid, @idoperator, GETDATE()
    FROM dbo.xum_pred_Pacients WHERE idpred_Client = @idpred_client;
    UPDATE dbo.xum_pred_Clients
    SET fst_global_Client = @idcl, fst_idglobal_clinic = @clinic, dtmove = GETDATE(), idoperator_move = @idoperator
    WHERE idpred_Client = @idpred_client;
END
GO
