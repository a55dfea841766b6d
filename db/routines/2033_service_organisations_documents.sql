-- The outside organisations with their services and the links of price-list services to them; the
-- documents a service fills and the fields it fills in them.
IF OBJECT_ID(N'dbo.prsxum_ListOrgServicesInService') IS NOT NULL
    DROP PROCEDURE dbo.prsxum_ListOrgServicesInService
GO
CREATE PROCEDURE dbo.prsxum_ListOrgServicesInService
    @idgl_svc_services uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT l.id_glPositionServ, o.name_StorOrg, s.Code_StorOrgServices, s.name_StorOrgServices,
           s.Price_StorOrgServices, l.count_serv,
           CAST(ISNULL(l.count_serv, 1) * ISNULL(s.Price_StorOrgServices, 0) AS money) AS Price_Etalon_service,
           s.isClose, CASE WHEN ISNULL(s.isClose, 0) = 1 THEN -1 ELSE 0 END AS kindAtt
    FROM dbo.sxum_svc_services_StorOrgServices l
    LEFT JOIN dbo.sxum_StorOrgServices s ON s.id_StorOrgServices = l.id_StorOrgServices
    LEFT JOIN dbo.sxum_StorOrgList o ON o.id_StorOrg = s.id_StorOrg
    WHERE l.gl_id_svc_services = @idgl_svc_services
    ORDER BY o.name_StorOrg, s.name_StorOrgServices;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_services_FindServStorOrg') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_services_FindServStorOrg
GO
CREATE PROCEDURE dbo.prsys_admin_services_FindServStorOrg
    @nameServFind nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT s.id_StorOrgServices, s.isClose, s.Code_StorOrgServices, s.name_StorOrgServices, o.name_StorOrg,
           s.Price_StorOrgServices
    FROM dbo.sxum_StorOrgServices s
    LEFT JOIN dbo.sxum_StorOrgList o ON o.id_StorOrg = s.id_StorOrg
    WHERE s.name_StorOrgServices LIKE N'%' + ISNULL(@nameServFind, N'') + N'%'
    ORDER BY s.name_StorOrgServices;
END
GO
-- The cost and count of a service's outside services, from its links (in every clinic's row).
IF OBJECT_ID(N'dbo.prsys_admin_services_SumOtherServices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_services_SumOtherServices
GO
CREATE PROCEDURE dbo.prsys_admin_services_SumOtherServices
    @idgl_svc_services uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.SVC_SERVICES
    SET PriceOther = (SELECT CAST(ISNULL(SUM(ISNULL(l.count_serv, 1) * ISNULL(s.Price_StorOrgServices, 0)), 0) AS money)
                      FROM dbo.sxum_svc_services_StorOrgServices l
                      INNER JOIN dbo.sxum_StorOrgServices s ON s.id_StorOrgServices = l.id_StorOrgServices
                      WHERE l.gl_id_svc_services = @idgl_svc_services),
        CountPositionsOfOtherServices = (SELECT COUNT(*) FROM dbo.sxum_svc_services_StorOrgServices l
                                         WHERE l.gl_id_svc_services = @idgl_svc_services)
    WHERE gl_id_svc_services = @idgl_svc_services;
END
GO
-- A link of a service to an open outside service (once); the service's outside cost follows its links.
IF OBJECT_ID(N'dbo.prsys_admin_services_AddServInServ') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_services_AddServInServ
GO
CREATE PROCEDURE dbo.prsys_admin_services_AddServInServ
    @id_StorOrgServices uniqueidentifier,
    @idgl_svc_services uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.sxum_StorOrgServices WHERE id_StorOrgServices = @id_StorOrgServices AND isClose = 1)
    BEGIN
        RAISERROR(N'Услуга организации закрыта', 16, 1);
        RETURN;
    END
    IF NOT EXISTS (SELECT 1 FROM dbo.sxum_svc_services_StorOrgServices
                   WHERE gl_id_svc_services = @idgl_svc_services AND id_StorOrgServices = @id_StorOrgServices)
        INSERT INTO dbo.sxum_svc_services_StorOrgServices (id_glPositionServ, gl_id_svc_services, id_StorOrgServices,
                                                           count_serv)
        VALUES (NEWID(), @idgl_svc_services, @id_StorOrgServices, 1);
    EXEC dbo.prsys_admin_services_SumOtherServices @idgl_svc_services;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_del_sxum_svc_services_StorOrgServices') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_sxum_svc_services_StorOrgServices
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_sxum_svc_services_StorOrgServices
    @id_glPositionServ uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @gl uniqueidentifier;
    SELECT @gl = gl_id_svc_services FROM dbo.sxum_svc_services_StorOrgServices WHERE id_glPositionServ = @id_glPositionServ;
    DELETE FROM dbo.sxum_svc_services_StorOrgServices WHERE id_glPositionServ = @id_glPositionServ;
    EXEC dbo.prsys_admin_services_SumOtherServices @gl;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_ListServOrganisations') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_ListServOrganisations
GO
CREATE PROCEDURE dbo.prsys_admin_ListServOrganisations
AS
BEGIN
    SET NOCOUNT ON;
    SELECT o.id_StorOrg, o.name_StorOrg,
           (SELECT COUNT(*) FROM dbo.sxum_StorOrgServices s WHERE s.id_StorOrg = o.id_StorOrg) AS ServAllCount,
           (SELECT COUNT(*) FROM dbo.sxum_StorOrgServices s
            WHERE s.id_StorOrg = o.id_StorOrg AND ISNULL(s.isClose, 0) = 0) AS ServActiveCount,
           (SELECT COUNT(DISTINCT l.id_StorOrgServices) FROM dbo.sxum_svc_services_StorOrgServices l
            INNER JOIN dbo.sxum_StorOrgServices s ON s.id_StorOrgServices = l.id_StorOrgServices
            WHERE s.id_StorOrg = o.id_StorOrg) AS sf
    FROM dbo.sxum_StorOrgList o
    ORDER BY o.name_StorOrg;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_sxum_StorOrgList') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_sxum_StorOrgList
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_sxum_StorOrgList
    @id_StorOrg uniqueidentifier,
    @name_StorOrg nvarchar(250)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.sxum_StorOrgList (id_StorOrg, name_StorOrg) VALUES (@id_StorOrg, @name_StorOrg);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_sxum_StorOrgList') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_sxum_StorOrgList
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_sxum_StorOrgList
    @id_StorOrg uniqueidentifier,
    @name_StorOrg nvarchar(250)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.sxum_StorOrgList SET name_StorOrg = @name_StorOrg WHERE id_StorOrg = @id_StorOrg;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_del_sxum_StorOrgList') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_sxum_StorOrgList
GO
-- An organisation whose services are linked to the price list stays.
CREATE PROCEDURE dbo.pr_cl_tab_del_sxum_StorOrgList
    @id_StorOrg uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.sxum_svc_services_StorOrgServices l
               INNER JOIN dbo.sxum_StorOrgServices s ON s.id_StorOrgServices = l.id_StorOrgServices
               WHERE s.id_StorOrg = @id_StorOrg)
    BEGIN
        RAISERROR(N'Услуги организации используются в прайс-листе', 16, 1);
        RETURN;
    END
    DELETE FROM dbo.sxum_StorOrgServices WHERE id_StorOrg = @id_StorOrg;
    DELETE FROM dbo.sxum_StorOrgList WHERE id_StorOrg = @id_StorOrg;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_ListServOrganisations_Services') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_ListServOrganisations_Services
GO
CREATE PROCEDURE dbo.prsys_admin_ListServOrganisations_Services
    @id_org uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_StorOrgServices, id_StorOrg, Code_StorOrgServices, name_StorOrgServices, Price_StorOrgServices, isClose
    FROM dbo.sxum_StorOrgServices WHERE id_StorOrg = @id_org
    ORDER BY name_StorOrgServices;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_SelectListServicesOfStorOrgByOrg') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_SelectListServicesOfStorOrgByOrg
GO
CREATE PROCEDURE dbo.prsys_admin_SelectListServicesOfStorOrgByOrg
    @id_org uniqueidentifier,
    @newid uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.sxum_StorOrgServices WHERE id_StorOrg = @id_org AND id_StorOrgServices = @newid;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_sxum_StorOrgServices') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_sxum_StorOrgServices
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_sxum_StorOrgServices
    @id_StorOrgServices uniqueidentifier,
    @id_StorOrg uniqueidentifier,
    @Code_StorOrgServices nvarchar(50),
    @name_StorOrgServices nvarchar(250),
    @Price_StorOrgServices money,
    @isClose bit
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.sxum_StorOrgServices (id_StorOrgServices, id_StorOrg, Code_StorOrgServices, name_StorOrgServices,
                                          Price_StorOrgServices, isClose)
    VALUES (@id_StorOrgServices, @id_StorOrg, @Code_StorOrgServices, @name_StorOrgServices, @Price_StorOrgServices,
            ISNULL(@isClose, 0));
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_sxum_StorOrgServices') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_sxum_StorOrgServices
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_sxum_StorOrgServices
    @id_StorOrgServices uniqueidentifier,
    @id_StorOrg uniqueidentifier,
    @Code_StorOrgServices nvarchar(50),
    @name_StorOrgServices nvarchar(250),
    @Price_StorOrgServices money,
    @isClose bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.sxum_StorOrgServices
    SET Code_StorOrgServices = @Code_StorOrgServices, name_StorOrgServices = @name_StorOrgServices,
        Price_StorOrgServices = @Price_StorOrgServices, isClose = ISNULL(@isClose, 0)
    WHERE id_StorOrgServices = @id_StorOrgServices AND id_StorOrg = @id_StorOrg;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_DeleteServiceOfStorOrgByOrg') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_DeleteServiceOfStorOrgByOrg
GO
-- A service linked to the price list is not deleted.
CREATE PROCEDURE dbo.prsys_admin_DeleteServiceOfStorOrgByOrg
    @id_StorOrg uniqueidentifier,
    @id_StorOrgServices uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.sxum_svc_services_StorOrgServices WHERE id_StorOrgServices = @id_StorOrgServices)
    BEGIN
        RAISERROR(N'Услуга используется в прайс-листе', 16, 1);
        RETURN;
    END
    DELETE FROM dbo.sxum_StorOrgServices WHERE id_StorOrg = @id_StorOrg AND id_StorOrgServices = @id_StorOrgServices;
END
GO
-- Documents of a service.
IF OBJECT_ID(N'dbo.prsys_serv_ListDocuments') IS NOT NULL
    DROP PROCEDURE dbo.prsys_serv_ListDocuments
GO
CREATE PROCEDURE dbo.prsys_serv_ListDocuments
    @idglobal_Clinic uniqueidentifier,
    @id_svc_services int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT d.id_var_document, p.nameLabDocsPrint, d.hh_doc_code, k.HH_DOC_NAME AS hh_doc_name,
           (SELECT COUNT(*) FROM dbo.cfg_services_documents_fields f WHERE f.id_var_document = d.id_var_document)
               AS cntFields
    FROM dbo.cfg_services_documents d
    LEFT JOIN dbo.cfg_LabDocsPrintNames p ON p.idLabDocsPrint = d.idLabDocsPrint
    LEFT JOIN dbo.HH_DOC_CODES k ON k.HH_DOC_CODE = d.hh_doc_code
    WHERE d.id_svc_services = @id_svc_services AND d.idglobal_clinic = @idglobal_Clinic
    ORDER BY k.HH_DOC_NAME;
END
GO
IF OBJECT_ID(N'dbo.prsys_List_hh_doc_code_v2') IS NOT NULL
    DROP PROCEDURE dbo.prsys_List_hh_doc_code_v2
GO
CREATE PROCEDURE dbo.prsys_List_hh_doc_code_v2
AS
BEGIN
    SET NOCOUNT ON;
    SELECT HH_DOC_CODE AS hh_doc_code, HH_DOC_NAME AS hh_doc_name FROM dbo.HH_DOC_CODES ORDER BY HH_DOC_NAME;
END
GO
IF OBJECT_ID(N'dbo.prsys_lab_listDocsPrintNames') IS NOT NULL
    DROP PROCEDURE dbo.prsys_lab_listDocsPrintNames
GO
CREATE PROCEDURE dbo.prsys_lab_listDocsPrintNames
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idLabDocsPrint, nameLabDocsPrint FROM dbo.cfg_LabDocsPrintNames ORDER BY nameLabDocsPrint;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cfg_services_documents') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cfg_services_documents
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cfg_services_documents
    @id_var_document uniqueidentifier,
    @id_svc_services int,
    @idglobal_clinic uniqueidentifier,
    @hh_doc_code nvarchar(10),
    @idLabDocsPrint uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.cfg_services_documents (id_var_document, id_svc_services, idglobal_clinic, hh_doc_code,
                                            idLabDocsPrint)
    VALUES (@id_var_document, @id_svc_services, @idglobal_clinic, @hh_doc_code, @idLabDocsPrint);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_services_documents') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_services_documents
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_services_documents
    @id_var_document uniqueidentifier,
    @id_svc_services int,
    @idglobal_clinic uniqueidentifier,
    @hh_doc_code nvarchar(10),
    @idLabDocsPrint uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_services_documents
    SET id_svc_services = @id_svc_services, idglobal_clinic = @idglobal_clinic, hh_doc_code = @hh_doc_code,
        idLabDocsPrint = @idLabDocsPrint
    WHERE id_var_document = @id_var_document;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_delLinkServiceToDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_delLinkServiceToDocument
GO
CREATE PROCEDURE dbo.prsys_admin_delLinkServiceToDocument
    @id_var_document uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.cfg_services_documents_fields WHERE id_var_document = @id_var_document;
    DELETE FROM dbo.cfg_services_documents WHERE id_var_document = @id_var_document;
END
GO
-- The fields a service fills in a linked document (every field of a kind: prsys_cfg_editor_SeeListFieldsOfDocument,
-- with the document designer's routines).
IF OBJECT_ID(N'dbo.prsys_cfg_Service_SeeListFieldsOfDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_cfg_Service_SeeListFieldsOfDocument
GO
CREATE PROCEDURE dbo.prsys_cfg_Service_SeeListFieldsOfDocument
    @id_var_document uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT f.id_var_field, CAST(1 AS bit) AS HH_LINK, e.idPosition, f.HH_NAMEFIELD,
           ISNULL(g.HH_DISCRFIELD, e.HH_DISCRFIELD) AS HH_DISCRFIELD, e.idTypeElement,
           CAST(0 AS bit) AS isHaveEdism, CAST(NULL AS nvarchar(50)) AS NameEdismLab, e.namef,
           CAST(0 AS bit) AS isHaveNorms, CAST(NULL AS int) AS idTypeNorms
    FROM dbo.cfg_services_documents_fields f
    INNER JOIN dbo.cfg_services_documents d ON d.id_var_document = f.id_var_document
    LEFT JOIN dbo.cfg_editor_fieldsOfDocument e ON e.hh_doc_code = d.hh_doc_code AND e.HH_NAMEFIELD = f.HH_NAMEFIELD
    LEFT JOIN dbo.cfg_MKUSER_GLOBAL g ON g.HH_DOC_CODE = d.hh_doc_code AND g.HH_NAMEFIELD = f.HH_NAMEFIELD
    WHERE f.id_var_document = @id_var_document
    ORDER BY e.idPosition, f.HH_NAMEFIELD;
END
GO
IF OBJECT_ID(N'dbo.prsys_AddLAbFieldToService') IS NOT NULL
    DROP PROCEDURE dbo.prsys_AddLAbFieldToService
GO
-- One field by name, or every field of the document kind not filled yet.
CREATE PROCEDURE dbo.prsys_AddLAbFieldToService
    @id_svc_service int,
    @id_var_document uniqueidentifier,
    @isAllField bit,
    @NameField nvarchar(150),
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.cfg_services_documents_fields (id_var_field, id_var_document, id_svc_services, idglobal_clinic,
                                                   HH_NAMEFIELD)
    SELECT NEWID(), @id_var_document, @id_svc_service, @idglobal_clinic, e.HH_NAMEFIELD
    FROM dbo.cfg_services_documents d
    INNER JOIN dbo.cfg_MKUSER_GLOBAL e ON e.HH_DOC_CODE = d.hh_doc_code
    WHERE d.id_var_document = @id_var_document AND (@isAllField = 1 OR e.HH_NAMEFIELD = @NameField)
      AND NOT EXISTS (SELECT 1 FROM dbo.cfg_services_documents_fields f
                      WHERE f.id_var_document = @id_var_document AND f.HH_NAMEFIELD = e.HH_NAMEFIELD);
END
GO
IF OBJECT_ID(N'dbo.prsys_DeleteLabFieldFromService') IS NOT NULL
    DROP PROCEDURE dbo.prsys_DeleteLabFieldFromService
GO
-- One field, or every field of the field's document.
CREATE PROCEDURE dbo.prsys_DeleteLabFieldFromService
    @id_var_field uniqueidentifier,
    @isAllField bit
AS
BEGIN
    SET NOCOUNT ON;
    IF @isAllField = 1
        DELETE FROM dbo.cfg_services_documents_fields
        WHERE id_var_document = (SELECT id_var_document FROM dbo.cfg_services_documents_fields
                                 WHERE id_var_field = @id_var_field);
    ELSE
        DELETE FROM dbo.cfg_services_documents_fields WHERE id_var_field = @id_var_field;
END
GO
-- A service of the newer layout closed when open, opened when closed.
IF OBJECT_ID(N'dbo.repl_pr_changeSostService') IS NOT NULL
    DROP PROCEDURE dbo.repl_pr_changeSostService
GO
CREATE PROCEDURE dbo.repl_pr_changeSostService
    @idsvc_services uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.xum_svc_services SET isclose = CASE WHEN ISNULL(isclose, 0) = 1 THEN 0 ELSE 1 END
    WHERE idsvc_services = @idsvc_services;
END
GO
