-- The fixed rests of a clinic's safe: the list by day, the editor's row, the deletion and the per-table
-- procedures of the generic row save.
IF OBJECT_ID(N'dbo.prsys_admin_fizRestOfSeif') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_fizRestOfSeif
GO
CREATE PROCEDURE dbo.prsys_admin_fizRestOfSeif
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.mkfm_svodSeifRestNalFix WHERE idglobal_clinic = @idglobal_Clinic ORDER BY dtRestNalBegin DESC;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_sel_mkfm_svodSeifRestNalFix') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_sel_mkfm_svodSeifRestNalFix
GO
CREATE PROCEDURE dbo.prsys_admin_sel_mkfm_svodSeifRestNalFix
    @idkey uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.mkfm_svodSeifRestNalFix WHERE idRestNalBegin = @idkey;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_del_mkfm_svodSeifRestNalFix') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_del_mkfm_svodSeifRestNalFix
GO
CREATE PROCEDURE dbo.prsys_admin_del_mkfm_svodSeifRestNalFix
    @idRestNalBegin uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.mkfm_svodSeifRestNalFix WHERE idRestNalBegin = @idRestNalBegin;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_mkfm_svodSeifRestNalFix') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_mkfm_svodSeifRestNalFix
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_mkfm_svodSeifRestNalFix
    @idRestNalBegin uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @dtRestNalBegin datetime,
    @SumRestNalBeg decimal(18, 2),
    @dtRecord datetime
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.mkfm_svodSeifRestNalFix (idRestNalBegin, idglobal_clinic, dtRestNalBegin, SumRestNalBeg, dtRecord)
    VALUES (@idRestNalBegin, @idglobal_clinic, @dtRestNalBegin, @SumRestNalBeg, @dtRecord);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_mkfm_svodSeifRestNalFix') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_mkfm_svodSeifRestNalFix
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_mkfm_svodSeifRestNalFix
    @idRestNalBegin uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @dtRestNalBegin datetime,
    @SumRestNalBeg decimal(18, 2),
    @dtRecord datetime
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.mkfm_svodSeifRestNalFix SET dtRestNalBegin = @dtRestNalBegin, SumRestNalBeg = @SumRestNalBeg,
        dtRecord = @dtRecord WHERE idRestNalBegin = @idRestNalBegin;
END
GO
