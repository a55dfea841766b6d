-- The cards in cabinets tab: the user's cabinets, the three lists of a cabinet and the return of its
-- cards to the shelf.
IF OBJECT_ID(N'dbo.pr_mkrt_getlist_self_Cabinets') IS NOT NULL
    DROP PROCEDURE dbo.pr_mkrt_getlist_self_Cabinets
GO
CREATE PROCEDURE dbo.pr_mkrt_getlist_self_Cabinets @mklog nvarchar(50), @mkpas nvarchar(50)
AS
BEGIN
    SELECT DISTINCT C.IDCab AS IDCAB, C.NameCab
    FROM dbo.repl_xv_Cabinets C
    JOIN dbo.repl_xv_CabDoct D ON D.IDCab = C.IDCab AND D.idglobal_Clinic = C.idglobal_clinic
    JOIN dbo.mkuser U ON U.IDDOCTOR = D.IDDoctor
    WHERE U.mklog = @mklog AND U.mkpas = @mkpas AND C.idglobal_clinic = dbo.getClinicID()
    ORDER BY C.NameCab;
END
GO
IF OBJECT_ID(N'dbo.fn_xumnew_cabinet_cards') IS NOT NULL
    DROP FUNCTION dbo.fn_xumnew_cabinet_cards
GO
CREATE FUNCTION dbo.fn_xumnew_cabinet_cards (@idcab int, @state int)
RETURNS TABLE
AS
RETURN (
    SELECT K.DTT, dbo.repl_fn_getPETInfo(K.IDKART, K.idglobal_clinic) AS PetInfo,
        dbo.repl_fn_getClientFio(dbo.repl_fn_getClientID(K.IDKART, K.idglobal_clinic), K.idglobal_clinic) AS FIO,
        K.comm, CAST(N'' AS nvarchar(1)) AS s_dtbeg, K.DTBEG, K.IDKART, K.idglobal_clinic, K.mklog
    FROM dbo.xumnew_cabinet_karts K
    WHERE K.IDCab = @idcab AND K.state = @state AND K.idglobal_clinic = dbo.getClinicID()
)
GO
IF OBJECT_ID(N'dbo.pr_xumnew_cabinet_incomingcarts') IS NOT NULL
    DROP PROCEDURE dbo.pr_xumnew_cabinet_incomingcarts
GO
CREATE PROCEDURE dbo.pr_xumnew_cabinet_incomingcarts @idcab int
AS
BEGIN
    SELECT * FROM dbo.fn_xumnew_cabinet_cards(@idcab, 1) ORDER BY DTT;
END
GO
IF OBJECT_ID(N'dbo.pr_xumnew_cabinet_on_your_hands') IS NOT NULL
    DROP PROCEDURE dbo.pr_xumnew_cabinet_on_your_hands
GO
CREATE PROCEDURE dbo.pr_xumnew_cabinet_on_your_hands @idcab int, @mklog nvarchar(50)
AS
BEGIN
    SELECT * FROM dbo.fn_xumnew_cabinet_cards(@idcab, 2) WHERE mklog = @mklog ORDER BY DTT;
END
GO
-- released cards: DTBEG is the time spent with the card, as text
IF OBJECT_ID(N'dbo.pr_xumnew_cabinet_free_karts') IS NOT NULL
    DROP PROCEDURE dbo.pr_xumnew_cabinet_free_karts
GO
CREATE PROCEDURE dbo.pr_xumnew_cabinet_free_karts @idcab int
AS
BEGIN
    SELECT DTT, PetInfo, FIO, comm, IDKART, idglobal_clinic,
        CASE WHEN DTBEG IS NULL OR DTT IS NULL THEN N''
             ELSE CAST(DATEDIFF(minute, DTBEG, DTT) AS nvarchar(20)) + N' мин.' END AS DTBEG
    FROM dbo.fn_xumnew_cabinet_cards(@idcab, 3) ORDER BY DTT;
END
GO
IF OBJECT_ID(N'dbo.pr_xumnew_cabinet_return_all_carts') IS NOT NULL
    DROP PROCEDURE dbo.pr_xumnew_cabinet_return_all_carts
GO
CREATE PROCEDURE dbo.pr_xumnew_cabinet_return_all_carts @idcab int, @mklog nvarchar(50)
AS
BEGIN
    UPDATE dbo.xumnew_cabinet_karts SET state = 0, mklog = @mklog, DTT = getdate()
    WHERE IDCab = @idcab AND state IN (1, 2, 3) AND idglobal_clinic = dbo.getClinicID();
END
GO
