-- The groups of personal accounts of an owner across clinics and the animal groups of the cards of one
-- animal: the look-ups of the card's group panels and the procedures that move cards between groups.
IF OBJECT_ID(N'dbo.repl_fn_getClientFio') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_getClientFio
GO
CREATE FUNCTION dbo.repl_fn_getClientFio (@id_client nvarchar(50), @idglobal_clinic uniqueidentifier)
RETURNS nvarchar(150)
AS
BEGIN
    DECLARE @s nvarchar(150);
    SELECT TOP 1 @s = FAMIL FROM dbo.repl_Clients WHERE ID_CLIENT = @id_client AND idglobal_clinic = @idglobal_clinic;
    RETURN @s;
END
GO
IF OBJECT_ID(N'dbo.repl_fn_getCountClientsKartInGroup') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_getCountClientsKartInGroup
GO
CREATE FUNCTION dbo.repl_fn_getCountClientsKartInGroup (@id_grclients uniqueidentifier)
RETURNS int
AS
BEGIN
    RETURN (SELECT COUNT(*) FROM dbo.repl_Clients WHERE id_grclients = @id_grclients);
END
GO
IF OBJECT_ID(N'dbo.fn_repl_getListTelephonesByGlobalCode') IS NOT NULL
    DROP FUNCTION dbo.fn_repl_getListTelephonesByGlobalCode
GO
-- The mobile phones of a group's discount cards, one per line, each once.
CREATE FUNCTION dbo.fn_repl_getListTelephonesByGlobalCode (@id_grclients uniqueidentifier)
RETURNS nvarchar(max)
AS
BEGIN
    DECLARE @s nvarchar(max) = N'';
    DECLARE @t TABLE (n int IDENTITY(1, 1), v nvarchar(50));
    INSERT INTO @t (v) SELECT DISTINCT LTRIM(RTRIM(tel_sot)) FROM dbo.repl_Clients
    WHERE id_grclients = @id_grclients AND LTRIM(RTRIM(ISNULL(tel_sot, N''))) <> N'';
    DECLARE @i int = 1, @c int = (SELECT COUNT(*) FROM @t);
    WHILE @i <= @c
    BEGIN
        SELECT @s = @s + CASE WHEN @i > 1 THEN NCHAR(13) + NCHAR(10) ELSE N'' END + v FROM @t WHERE n = @i;
        SET @i = @i + 1;
    END
    RETURN @s;
END
GO
IF OBJECT_ID(N'dbo.fn_repl_getListEmailsByGlobalCode') IS NOT NULL
    DROP FUNCTION dbo.fn_repl_getListEmailsByGlobalCode
GO
CREATE FUNCTION dbo.fn_repl_getListEmailsByGlobalCode (@id_grclients uniqueidentifier)
RETURNS nvarchar(max)
AS
BEGIN
    DECLARE @s nvarchar(max) = N'';
    DECLARE @t TABLE (n int IDENTITY(1, 1), v nvarchar(250));
    INSERT INTO @t (v) SELECT DISTINCT LTRIM(RTRIM(email)) FROM dbo.repl_Clients
    WHERE id_grclients = @id_grclients AND LTRIM(RTRIM(ISNULL(email, N''))) <> N'';
    DECLARE @i int = 1, @c int = (SELECT COUNT(*) FROM @t);
    WHILE @i <= @c
    BEGIN
        SELECT @s = @s + CASE WHEN @i > 1 THEN NCHAR(13) + NCHAR(10) ELSE N'' END + v FROM @t WHERE n = @i;
        SET @i = @i + 1;
    END
    RETURN @s;
END
GO
IF OBJECT_ID(N'dbo.repl_fn_getClientPhones') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_getClientPhones
GO
CREATE FUNCTION dbo.repl_fn_getClientPhones (@id_client nvarchar(50), @idglobal_clinic uniqueidentifier)
RETURNS nvarchar(250)
AS
BEGIN
    DECLARE @s nvarchar(250);
    SELECT TOP 1 @s = LTRIM(RTRIM(tel_sot)) FROM dbo.repl_Clients WHERE ID_CLIENT = @id_client AND idglobal_clinic = @idglobal_clinic;
    RETURN ISNULL(@s, N'');
END
GO
IF OBJECT_ID(N'dbo.prsys_karta_listGroupKarts') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_listGroupKarts
GO
-- The cards of the animal in every clinic: the card itself first, then the others of its animal group.
CREATE PROCEDURE dbo.prsys_karta_listGroupKarts @idglobal_Clinic uniqueidentifier, @idKarta nvarchar(50)
AS
BEGIN
    DECLARE @gr uniqueidentifier;
    SELECT @gr = idgr_pets FROM dbo.repl_Pacients WHERE IDKART = @idKarta AND idglobal_clinic = @idglobal_Clinic;
    IF @gr IS NULL AND @idglobal_Clinic = dbo.getClinicID()
        SELECT @gr = idgr_pets FROM dbo.Pacients WHERE IDKART = @idKarta;
    SELECT A1.IDKART, A2.namefilial, dbo.repl_fn_getPETInfo(A1.IDKART, A1.idglobal_clinic) AS petinfo, A1.idgr_pets,
        A1.idglobal_clinic
    FROM dbo.repl_Pacients A1
    LEFT JOIN dbo.repl_fn_tab_listClinic() A2 ON A2.idglobal_Clinic = A1.idglobal_clinic
    WHERE (A1.IDKART = @idKarta AND A1.idglobal_clinic = @idglobal_Clinic) OR (@gr IS NOT NULL AND A1.idgr_pets = @gr)
    ORDER BY CASE WHEN A1.IDKART = @idKarta AND A1.idglobal_clinic = @idglobal_Clinic THEN 0 ELSE 1 END, A2.namefilial;
END
GO
IF OBJECT_ID(N'dbo.repl_pr_change_global_group_clienta') IS NOT NULL
    DROP PROCEDURE dbo.repl_pr_change_global_group_clienta
GO
CREATE PROCEDURE dbo.repl_pr_change_global_group_clienta @id_client nvarchar(50), @idglobal_clinic uniqueidentifier,
    @id_grclients uniqueidentifier
AS
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.main_grclients WHERE id_grclients = @id_grclients)
    BEGIN
        RAISERROR (N'Группа не найдена', 16, 1);
        RETURN;
    END
    UPDATE dbo.repl_Clients SET id_grclients = @id_grclients WHERE ID_CLIENT = @id_client AND idglobal_clinic = @idglobal_clinic;
END
GO
IF OBJECT_ID(N'dbo.repl_pr_change_obedin_global_group_clients') IS NOT NULL
    DROP PROCEDURE dbo.repl_pr_change_obedin_global_group_clients
GO
-- The discount cards of a merged group join the current group; the merged group goes.
CREATE PROCEDURE dbo.repl_pr_change_obedin_global_group_clients @id_merged uniqueidentifier, @id_current uniqueidentifier
AS
BEGIN
    IF @id_merged = @id_current RETURN;
    IF NOT EXISTS (SELECT 1 FROM dbo.main_grclients WHERE id_grclients = @id_current)
    BEGIN
        RAISERROR (N'Группа не найдена', 16, 1);
        RETURN;
    END
    UPDATE dbo.repl_Clients SET id_grclients = @id_current WHERE id_grclients = @id_merged;
    DELETE FROM dbo.main_grclients WHERE id_grclients = @id_merged;
END
GO
IF OBJECT_ID(N'dbo.repl_pr_change_global_group_pet') IS NOT NULL
    DROP PROCEDURE dbo.repl_pr_change_global_group_pet
GO
CREATE PROCEDURE dbo.repl_pr_change_global_group_pet @idkart nvarchar(50), @idglobal_clinic uniqueidentifier,
    @idgr_pets uniqueidentifier
AS
BEGIN
    UPDATE dbo.repl_Pacients SET idgr_pets = @idgr_pets WHERE IDKART = @idkart AND idglobal_clinic = @idglobal_clinic;
    IF @idglobal_clinic = dbo.getClinicID()
        UPDATE dbo.Pacients SET idgr_pets = @idgr_pets WHERE IDKART = @idkart;
END
GO
IF OBJECT_ID(N'dbo.prsys_karta_DesLinkGroupPets') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_DesLinkGroupPets
GO
-- The card leaves its animal group for a new group of its own.
CREATE PROCEDURE dbo.prsys_karta_DesLinkGroupPets @idglobal_Clinic uniqueidentifier, @idKarta nvarchar(50)
AS
BEGIN
    DECLARE @gr uniqueidentifier = NEWID();
    UPDATE dbo.repl_Pacients SET idgr_pets = @gr WHERE IDKART = @idKarta AND idglobal_clinic = @idglobal_Clinic;
    IF @idglobal_Clinic = dbo.getClinicID()
        UPDATE dbo.Pacients SET idgr_pets = @gr WHERE IDKART = @idKarta;
END
GO
IF OBJECT_ID(N'dbo.pr_CopyCLKART_FromClinic') IS NOT NULL
    DROP PROCEDURE dbo.pr_CopyCLKART_FromClinic
GO
-- A copy of another clinic's animal card (and its owner, when the owner has no card here) in the current
-- clinic, in the same groups.
CREATE PROCEDURE dbo.pr_CopyCLKART_FromClinic @idkart nvarchar(50), @idglobal_clinic uniqueidentifier, @login nvarchar(100)
AS
BEGIN
    DECLARE @self uniqueidentifier = dbo.getClinicID();
    DECLARE @client nvarchar(50);
    SELECT @client = ID_CLIENT FROM dbo.repl_Pacients WHERE IDKART = @idkart AND idglobal_clinic = @idglobal_clinic;
    IF @client IS NULL
    BEGIN
        RAISERROR (N'Карта не найдена', 16, 1);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM dbo.repl_Pacients WHERE IDKART = @idkart AND idglobal_clinic = @self)
    BEGIN
        RAISERROR (N'Карта уже есть в текущей клинике', 16, 1);
        RETURN;
    END
    IF NOT EXISTS (SELECT 1 FROM dbo.repl_Clients WHERE ID_CLIENT = @client AND idglobal_clinic = @self)
        INSERT INTO dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, Adress, tel_sot, id_grclients, CLREST, WhoDo)
        SELECT @self, ID_CLIENT, FAMIL, Adress, tel_sot, id_grclients, 0, @login FROM dbo.repl_Clients
        WHERE ID_CLIENT = @client AND idglobal_clinic = @idglobal_clinic;
    INSERT INTO dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME, ID_Vid, DayRozhd, id_pol, idgr_pets)
    SELECT @self, IDKART, ID_CLIENT, SHORTNAME, ID_Vid, DayRozhd, id_pol, idgr_pets FROM dbo.repl_Pacients
    WHERE IDKART = @idkart AND idglobal_clinic = @idglobal_clinic;
END
GO
