-- The client card's look-ups and procedures: the base's kind (central or local), the owner of a card,
-- the owner row of the card's header, the balance recalculation, the animals' descriptions and the
-- statements of the owner and animal rows of every clinic.
IF OBJECT_ID(N'dbo.aaa_fn_isglobal') IS NOT NULL
    DROP FUNCTION dbo.aaa_fn_isglobal
GO
-- 1 in the central base of a chain (which keeps the cards of every clinic), 0 in a clinic's own base.
CREATE FUNCTION dbo.aaa_fn_isglobal ()
RETURNS bit
AS
BEGIN
    DECLARE @g bit;
    SELECT TOP 1 @g = IsGlobal FROM dbo.sys_db_identity ORDER BY id;
    RETURN ISNULL(@g, 0);
END
GO
IF OBJECT_ID(N'dbo.repl_fn_getClientID') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_getClientID
GO
-- The owner of a card of a clinic: the clinic's cards first, then the own clinic's.
CREATE FUNCTION dbo.repl_fn_getClientID (@idkart nvarchar(50), @idglobal_Clinic uniqueidentifier)
RETURNS nvarchar(100)
AS
BEGIN
    DECLARE @id nvarchar(100);
    SELECT TOP 1 @id = ID_CLIENT FROM dbo.repl_Pacients WHERE IDKART = @idkart AND idglobal_clinic = @idglobal_Clinic;
    IF @id IS NULL AND @idglobal_Clinic = dbo.getClinicID()
        SELECT TOP 1 @id = ID_Client FROM dbo.Pacients WHERE IDKART = @idkart;
    RETURN @id;
END
GO
IF OBJECT_ID(N'dbo.fn_sp_pol') IS NOT NULL
    DROP FUNCTION dbo.fn_sp_pol
GO
CREATE FUNCTION dbo.fn_sp_pol (@id_pol int)
RETURNS nvarchar(50)
AS
BEGIN
    DECLARE @name nvarchar(50);
    SELECT TOP 1 @name = NamePol FROM dbo.SP_POL WHERE id_pol = @id_pol;
    RETURN @name;
END
GO
-- The age of an animal as text: years, months, days up to the death or the given day.
IF OBJECT_ID(N'dbo.fn_GetVosrastNew') IS NULL
    EXEC sp_executesql N'CREATE FUNCTION dbo.fn_GetVosrastNew (@ExLetal bit, @DayRozhd datetime, @DataUmer datetime,
    @today datetime)
RETURNS nvarchar(100)
AS
BEGIN
    IF @DayRozhd IS NULL RETURN NULL;
    DECLARE @to datetime = CASE WHEN ISNULL(@ExLetal, 0) = 1 AND @DataUmer IS NOT NULL THEN @DataUmer ELSE @today END;
    DECLARE @m int = DATEDIFF(month, @DayRozhd, @to);
    IF DATEADD(month, @m, @DayRozhd) > @to SET @m = @m - 1;
    DECLARE @d int = DATEDIFF(day, DATEADD(month, @m, @DayRozhd), @to);
    RETURN CAST(@m / 12 AS nvarchar(10)) + N''лет '' + CAST(@m % 12 AS nvarchar(10)) + N''м '' +
           CAST(@d AS nvarchar(10)) + N''дней'';
END'
GO
-- A short description of an animal card: name, species code and card code.
IF OBJECT_ID(N'dbo.fn_getPETInfo') IS NULL
    EXEC sp_executesql N'CREATE FUNCTION dbo.fn_getPETInfo (@IDKART nvarchar(50))
RETURNS nvarchar(300)
AS
BEGIN
    DECLARE @s nvarchar(300);
    SELECT TOP 1 @s = ISNULL(SHORTNAME, N'''') + N'' ('' + IDKART + N'')'' FROM dbo.Pacients WHERE IDKART = @IDKART;
    RETURN @s;
END'
GO
IF OBJECT_ID(N'dbo.repl_fn_getPETInfo') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_getPETInfo
GO
CREATE FUNCTION dbo.repl_fn_getPETInfo (@IDKART nvarchar(50), @idglobal_clinic uniqueidentifier)
RETURNS nvarchar(300)
AS
BEGIN
    DECLARE @s nvarchar(300);
    SELECT TOP 1 @s = ISNULL(SHORTNAME, N'') + N' (' + IDKART + N')' FROM dbo.repl_Pacients
    WHERE IDKART = @IDKART AND idglobal_clinic = @idglobal_clinic;
    RETURN @s;
END
GO
IF OBJECT_ID(N'dbo.fn_isAttentionPET') IS NOT NULL
    DROP FUNCTION dbo.fn_isAttentionPET
GO
CREATE FUNCTION dbo.fn_isAttentionPET (@IDKART nvarchar(50))
RETURNS bit
AS
BEGIN
    DECLARE @a bit;
    SELECT TOP 1 @a = isAten FROM dbo.Pacients WHERE IDKART = @IDKART;
    IF EXISTS (SELECT 1 FROM dbo.ALIST_OPPE WHERE IDKART = @IDKART)
        SET @a = 1;
    RETURN ISNULL(@a, 0);
END
GO
IF OBJECT_ID(N'dbo.repl_fn_tab_petkratko') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_tab_petkratko
GO
-- The current-animal strip of a card of any clinic.
CREATE FUNCTION dbo.repl_fn_tab_petkratko (@IDKART nvarchar(50), @idglobal_clinic uniqueidentifier)
RETURNS TABLE
AS
RETURN (
    SELECT ISNULL(p.SHORTNAME, N'') + N' (' + p.IDKART + N')' AS PINFO,
           CAST(CASE WHEN ISNULL(p.isAten, 0) = 1 OR EXISTS (SELECT 1 FROM dbo.ALIST_OPPE m WHERE m.IDKART = p.IDKART)
                     THEN 1 ELSE 0 END AS bit) AS isAtPet,
           RTRIM(LTRIM(ISNULL(N'пол - ' + s.NamePol, N''))) AS PINFO2, p.*
    FROM dbo.repl_Pacients p
    LEFT JOIN dbo.SP_POL s ON s.id_pol = p.id_pol
    WHERE p.IDKART = @IDKART AND p.idglobal_clinic = @idglobal_clinic
)
GO
-- The owner row of the card's header, from the clinic's owners (the own clinic's when it has none).
IF OBJECT_ID(N'dbo.prsys_karta_seeInfoAboutClient') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_seeInfoAboutClient
GO
CREATE PROCEDURE dbo.prsys_karta_seeInfoAboutClient
    @idglobal_Clinic uniqueidentifier,
    @idClienta nvarchar(100)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @sumusl money;
    SELECT @sumusl = ISNULL(SUM(ISNULL(s.PRICE, 0) * ISNULL(s.SERVICE_COUNT, 1)), 0)
    FROM dbo.AA_AA_CLIENT_SERVICE s
    WHERE s.ID_CLIENTA = @idClienta
      AND NOT EXISTS (SELECT 1 FROM dbo.AA_B_BILL b WHERE b.ID_CLIENTA = s.ID_CLIENTA AND b.ID_VISITA = s.ID_VISITA);
    IF EXISTS (SELECT 1 FROM dbo.repl_Clients WHERE idglobal_clinic = @idglobal_Clinic AND ID_CLIENT = @idClienta)
        SELECT ISNULL(c.bnrest, 0) AS CLREST, @sumusl AS SUMUSL, c.ID_CLIENT, c.NameTypeClients, c.Discont,
               c.FAMIL AS FIO, c.Adress,
               CAST(CASE WHEN ISNULL(c.isAten, 0) = 1
                              OR EXISTS (SELECT 1 FROM dbo.ALIST_OPCL m WHERE m.ID_CLIENTA = c.ID_CLIENT)
                         THEN 1 ELSE 0 END AS bit) AS isAtenClient,
               CAST(ISNULL(c.Urist, 0) AS bit) AS Urist, c.idglobal_clinic, c.ixColor, c.tel_sot,
               CAST(ISNULL(c.smssend, 0) AS bit) AS smssend, c.id_grclients
        FROM dbo.repl_Clients c WHERE c.idglobal_clinic = @idglobal_Clinic AND c.ID_CLIENT = @idClienta;
    ELSE
        SELECT ISNULL(c.bnrest, 0) AS CLREST, @sumusl AS SUMUSL, c.ID_Client AS ID_CLIENT, c.NameTypeClients,
               c.Discont, c.FAMIL AS FIO, c.Adress,
               CAST(CASE WHEN ISNULL(c.isAten, 0) = 1
                              OR EXISTS (SELECT 1 FROM dbo.ALIST_OPCL m WHERE m.ID_CLIENTA = c.ID_CLIENT)
                         THEN 1 ELSE 0 END AS bit) AS isAtenClient,
               CAST(ISNULL(c.Urist, 0) AS bit) AS Urist, ISNULL(c.idglobal_clinic, dbo.getClinicID()) AS idglobal_clinic,
               c.ixColor, c.tel_sot, CAST(ISNULL(c.smssend, 0) AS bit) AS smssend,
               (SELECT TOP 1 r.id_grclients FROM dbo.repl_Clients r
                WHERE r.ID_CLIENT = c.ID_Client AND r.idglobal_clinic = dbo.getClinicID()) AS id_grclients
        FROM dbo.Clients c WHERE c.ID_Client = @idClienta;
END
GO
-- The balance of a client's account: payments less the bills not deleted, kept in the client row and AA_B_CLIENTREST.
IF OBJECT_ID(N'dbo.CVT_GLOBAL_RECALC_REST') IS NOT NULL
    DROP PROCEDURE dbo.CVT_GLOBAL_RECALC_REST
GO
CREATE PROCEDURE dbo.CVT_GLOBAL_RECALC_REST
    @ID_CLIENT nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @rest money;
    SELECT @rest = ISNULL((SELECT SUM(VL) FROM dbo.AA_B_PAYS WHERE ID_CLIENTA = @ID_CLIENT), 0)
                 - ISNULL((SELECT SUM(SUMMA) FROM dbo.AA_B_BILL WHERE ID_CLIENTA = @ID_CLIENT AND ISNULL(isDell, 0) = 0), 0);
    UPDATE dbo.Clients SET bnrest = @rest WHERE ID_Client = @ID_CLIENT;
    UPDATE dbo.repl_Clients SET bnrest = @rest WHERE ID_CLIENT = @ID_CLIENT;
    UPDATE dbo.AA_B_CLIENTREST SET REST = @rest, DT = GETDATE() WHERE ID_CLIENTA = @ID_CLIENT;
    IF @@ROWCOUNT = 0
        INSERT INTO dbo.AA_B_CLIENTREST (ID_CLIENTA, REST, DT) VALUES (@ID_CLIENT, @rest, GETDATE());
END
GO
-- The search list of owners with their animals.
IF OBJECT_ID(N'dbo.V_VV_SEARCHCLIENTA') IS NOT NULL
    DROP VIEW dbo.V_VV_SEARCHCLIENTA
GO
CREATE VIEW dbo.V_VV_SEARCHCLIENTA
AS
SELECT c.ID_Client AS ID_CLIENT, c.FAMIL AS FIO, c.Adress, c.tel_sot, c.Discont, p.IDKART, p.SHORTNAME,
       ISNULL(c.idglobal_clinic, dbo.getClinicID()) AS idglobal_clinic,
       c.FAMIL AS Famil, c.tel_sot AS Phone, CAST(CASE WHEN c.ISCALL = 1 THEN 1 ELSE 0 END AS bit) AS IsCall
FROM dbo.Clients c
LEFT JOIN dbo.Pacients p ON p.ID_Client = c.ID_Client
GO
-- The row statements of the animal cards of every clinic. The own clinic's cards are also kept in
-- Pacients, as the clinic's base sees them.
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_repl_Pacients') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_repl_Pacients
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_repl_Pacients
    @IDKART nvarchar(50),
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.repl_Pacients WHERE IDKART = @IDKART AND idglobal_clinic = @idglobal_clinic;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_Pacients') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_Pacients
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_Pacients
    @idglobal_clinic uniqueidentifier,
    @IDKART nvarchar(50),
    @ID_CLIENT nvarchar(50),
    @SHORTNAME nvarchar(100) = NULL,
    @ID_Vid int = NULL,
    @IDP int = NULL,
    @IDDoctor int = NULL,
    @ExLetal bit = NULL,
    @DayRozhd datetime = NULL,
    @DataUmer datetime = NULL,
    @UNI_COD nvarchar(50) = NULL,
    @id_pol int = NULL,
    @idClinik int = NULL,
    @IDWhoDo int = NULL,
    @NewPole datetime = NULL,
    @idTypeCodeKart int = NULL,
    @idgr_pets uniqueidentifier = NULL,
    @isAten bit = NULL
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME, ID_Vid, IDP, IDDoctor, ExLetal,
        DayRozhd, DataUmer, UNI_COD, id_pol, idClinik, IDWhoDo, NewPole, idTypeCodeKart, idgr_pets, isAten)
    VALUES (@idglobal_clinic, @IDKART, @ID_CLIENT, @SHORTNAME, @ID_Vid, @IDP, @IDDoctor, @ExLetal, @DayRozhd,
        @DataUmer, @UNI_COD, @id_pol, @idClinik, @IDWhoDo, @NewPole, @idTypeCodeKart, @idgr_pets, @isAten);
    IF @idglobal_clinic = dbo.getClinicID() AND NOT EXISTS (SELECT 1 FROM dbo.Pacients WHERE IDKART = @IDKART)
        INSERT INTO dbo.Pacients (IDKART, ID_Client, SHORTNAME, ID_Vid, IDP, IDDoctor, ExLetal, DayRozhd, DataUmer,
            UNI_COD, idglobal_clinic, id_pol, idClinik, IDWhoDo, NewPole, idTypeCodeKart, idgr_pets, isAten)
        VALUES (@IDKART, @ID_CLIENT, @SHORTNAME, @ID_Vid, @IDP, @IDDoctor, @ExLetal, @DayRozhd, @DataUmer, @UNI_COD,
            @idglobal_clinic, @id_pol, @idClinik, @IDWhoDo, @NewPole, @idTypeCodeKart, @idgr_pets, @isAten);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_Pacients') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_Pacients
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_Pacients
    @idglobal_clinic uniqueidentifier,
    @IDKART nvarchar(50),
    @ID_CLIENT nvarchar(50),
    @SHORTNAME nvarchar(100) = NULL,
    @ID_Vid int = NULL,
    @IDP int = NULL,
    @IDDoctor int = NULL,
    @ExLetal bit = NULL,
    @DayRozhd datetime = NULL,
    @DataUmer datetime = NULL,
    @UNI_COD nvarchar(50) = NULL,
    @id_pol int = NULL,
    @idClinik int = NULL,
    @IDWhoDo int = NULL,
    @NewPole datetime = NULL,
    @idTypeCodeKart int = NULL,
    @idgr_pets uniqueidentifier = NULL,
    @isAten bit = NULL
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_Pacients SET ID_CLIENT = @ID_CLIENT, SHORTNAME = @SHORTNAME, ID_Vid = @ID_Vid, IDP = @IDP,
        IDDoctor = @IDDoctor, ExLetal = @ExLetal, DayRozhd = @DayRozhd, DataUmer = @DataUmer, UNI_COD = @UNI_COD,
        id_pol = @id_pol, idClinik = @idClinik, IDWhoDo = @IDWhoDo, NewPole = @NewPole,
        idTypeCodeKart = @idTypeCodeKart, idgr_pets = @idgr_pets, isAten = @isAten
    WHERE IDKART = @IDKART AND idglobal_clinic = @idglobal_clinic;
    IF @idglobal_clinic = dbo.getClinicID()
        UPDATE dbo.Pacients SET ID_Client = @ID_CLIENT, SHORTNAME = @SHORTNAME, ID_Vid = @ID_Vid, IDP = @IDP,
            IDDoctor = @IDDoctor, ExLetal = @ExLetal, DayRozhd = @DayRozhd, DataUmer = @DataUmer, UNI_COD = @UNI_COD,
            id_pol = @id_pol, idClinik = @idClinik, IDWhoDo = @IDWhoDo, NewPole = @NewPole,
            idTypeCodeKart = @idTypeCodeKart, idgr_pets = @idgr_pets, isAten = @isAten
        WHERE IDKART = @IDKART;
END
GO
-- The row statements of the owners of every clinic (the own clinic's also kept in Clients).
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_repl_Clients') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_repl_Clients
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_repl_Clients
    @ID_CLIENT nvarchar(50),
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.repl_Clients WHERE ID_CLIENT = @ID_CLIENT AND idglobal_clinic = @idglobal_clinic;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_Clients') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_Clients
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_Clients
    @idglobal_clinic uniqueidentifier,
    @ID_CLIENT nvarchar(50),
    @FAMIL nvarchar(150) = NULL,
    @Adress nvarchar(500) = NULL,
    @adress_full nvarchar(1000) = NULL,
    @tel_sot nvarchar(50) = NULL,
    @smssend bit = NULL,
    @Urist bit = NULL,
    @ixColor nvarchar(50) = NULL,
    @Discont nvarchar(50) = NULL,
    @NameTypeClients nvarchar(100) = NULL,
    @isAten bit = NULL,
    @WhoDo nvarchar(50) = NULL,
    @IDWhoDo int = NULL
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, DataPrihoda, NewPole, bnrest, Adress, adress_full,
        tel_sot, smssend, Urist, ixColor, Discont, NameTypeClients, isAten, WhoDo, IDWhoDo)
    VALUES (@idglobal_clinic, @ID_CLIENT, @FAMIL, GETDATE(), GETDATE(), 0, @Adress, @adress_full, @tel_sot, @smssend,
        @Urist, @ixColor, @Discont, @NameTypeClients, @isAten, @WhoDo, @IDWhoDo);
    IF @idglobal_clinic = dbo.getClinicID() AND NOT EXISTS (SELECT 1 FROM dbo.Clients WHERE ID_Client = @ID_CLIENT)
        INSERT INTO dbo.Clients (ID_Client, FAMIL, ISCALL, DataPrihoda, NewPole, bnrest, idglobal_clinic, Adress,
            adress_full, tel_sot, smssend, Urist, ixColor, Discont, NameTypeClients, isAten, WhoDo, IDWhoDo)
        VALUES (@ID_CLIENT, @FAMIL, 0, GETDATE(), GETDATE(), 0, @idglobal_clinic, @Adress, @adress_full, @tel_sot,
            @smssend, @Urist, @ixColor, @Discont, @NameTypeClients, @isAten, @WhoDo, @IDWhoDo);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_Clients') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_Clients
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_Clients
    @idglobal_clinic uniqueidentifier,
    @ID_CLIENT nvarchar(50),
    @FAMIL nvarchar(150) = NULL,
    @Adress nvarchar(500) = NULL,
    @adress_full nvarchar(1000) = NULL,
    @tel_sot nvarchar(50) = NULL,
    @smssend bit = NULL,
    @Urist bit = NULL,
    @ixColor nvarchar(50) = NULL,
    @Discont nvarchar(50) = NULL,
    @NameTypeClients nvarchar(100) = NULL,
    @isAten bit = NULL,
    @WhoDo nvarchar(50) = NULL,
    @IDWhoDo int = NULL
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_Clients SET FAMIL = @FAMIL, Adress = @Adress, adress_full = @adress_full, tel_sot = @tel_sot,
        smssend = @smssend, Urist = @Urist, ixColor = @ixColor, Discont = @Discont, NameTypeClients = @NameTypeClients,
        isAten = @isAten, WhoDo = @WhoDo, IDWhoDo = @IDWhoDo
    WHERE ID_CLIENT = @ID_CLIENT AND idglobal_clinic = @idglobal_clinic;
    IF @idglobal_clinic = dbo.getClinicID()
        UPDATE dbo.Clients SET FAMIL = @FAMIL, Adress = @Adress, adress_full = @adress_full, tel_sot = @tel_sot,
            smssend = @smssend, Urist = @Urist, ixColor = @ixColor, Discont = @Discont,
            NameTypeClients = @NameTypeClients, isAten = @isAten, WhoDo = @WhoDo, IDWhoDo = @IDWhoDo
        WHERE ID_Client = @ID_CLIENT;
END
GO
-- The cards of a clinic that belong to one animal across clinics get a common group (the central base).
IF OBJECT_ID(N'dbo.repl_CreateGroupsOfPacients') IS NOT NULL
    DROP PROCEDURE dbo.repl_CreateGroupsOfPacients
GO
CREATE PROCEDURE dbo.repl_CreateGroupsOfPacients
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_Pacients SET idgr_pets = NEWID() WHERE idgr_pets IS NULL;
END
GO
-- A card put into the reception's quick access of a login.
IF OBJECT_ID(N'dbo.pr_hotcard_insert') IS NOT NULL
    DROP PROCEDURE dbo.pr_hotcard_insert
GO
CREATE PROCEDURE dbo.pr_hotcard_insert
    @mklog nvarchar(50),
    @IDKART nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_HOTCARDS WHERE mklog = @mklog AND IDKART = @IDKART)
        INSERT INTO dbo.AA_HOTCARDS (mklog, IDKART, dt) VALUES (@mklog, @IDKART, GETDATE());
END
GO
-- Whether an optional group of the card's elements is shown: the module parameter's value "1" or a
-- parameter that is not set.
IF OBJECT_ID(N'dbo.fn_recept_seeButtonsOfGroup') IS NULL
    EXEC sp_executesql N'CREATE FUNCTION dbo.fn_recept_seeButtonsOfGroup (@idmenu_param uniqueidentifier)
RETURNS bit
AS
BEGIN
    DECLARE @v nvarchar(50);
    SELECT TOP 1 @v = ValuePar FROM dbo.cfg_menu_params WHERE idmenu_param = @idmenu_param;
    RETURN CASE WHEN @v IS NULL OR @v = N''1'' THEN 1 ELSE 0 END;
END'
GO
