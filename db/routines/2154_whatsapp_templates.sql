-- The WhatsApp templates: the list, one template by its key, and the generic update of its text.
IF OBJECT_ID(N'dbo.prsys_seeListWhatsAppShablones') IS NOT NULL
    DROP PROCEDURE dbo.prsys_seeListWhatsAppShablones
GO
CREATE PROCEDURE dbo.prsys_seeListWhatsAppShablones
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idKindDo, NameKindDo, txtWhatsAppShablone FROM dbo.tmp_whatsShablones ORDER BY idKindDo;
END
GO
IF OBJECT_ID(N'dbo.pr_sel_bykey_tmp_whatsShablones') IS NOT NULL
    DROP PROCEDURE dbo.pr_sel_bykey_tmp_whatsShablones
GO
CREATE PROCEDURE dbo.pr_sel_bykey_tmp_whatsShablones
    @idkey int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idKindDo, NameKindDo, txtWhatsAppShablone FROM dbo.tmp_whatsShablones WHERE idKindDo = @idkey;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_tmp_whatsShablones') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_tmp_whatsShablones
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_tmp_whatsShablones
    @idKindDo int,
    @txtWhatsAppShablone nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.tmp_whatsShablones SET txtWhatsAppShablone = @txtWhatsAppShablone WHERE idKindDo = @idKindDo;
END
GO
