-- The laboratory journal of a period, the changes of a record's state of work, its HTML print, and the
-- journal's service template.
IF OBJECT_ID(N'dbo.prsyslab_listServicesByData') IS NOT NULL
    DROP PROCEDURE dbo.prsyslab_listServicesByData
GO
-- The services of the template given in the clinic's documents of the period (not deleted from the
-- journal), newest first, with their state of work.
CREATE PROCEDURE dbo.prsyslab_listServicesByData @id_temalab uniqueidentifier, @dtBeg datetime, @dtEnd datetime,
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SELECT '' AS SGS1, s.gl_IND_SERVICES AS id_rec, st.id_teksost, t.name_teksost, st.dtLastEdit,
           v.NameServices, ISNULL(p.SHORTNAME, d.txShortName) AS PetInfo, ISNULL(c.FAMIL, d.txFIOOwner) AS FIO,
           s.SERVICE_COUNT, s.PRICE AS PRICE_PRICE, CAST(0 AS float) AS SERVICE_PROCENT,
           s.PRICE * s.SERVICE_COUNT AS PREAL, u.NameDoc, d.DatDoc AS dtPut, d.IDKART AS IDKartNew
    FROM dbo.repl_AA_AA_CLIENT_SERVICE s
    JOIN dbo.repl_hh_history_documents d ON d.idglobal_clinic = s.idglobal_clinic AND d.docum_code = s.docum_code
    JOIN dbo.SVC_SERVICES v ON v.ID_SVC_SERVICES = s.ID_SVC_SERVICES
    LEFT JOIN dbo.lab_service_states st ON st.id_rec = s.gl_IND_SERVICES
    LEFT JOIN dbo.lab_sp_teksost t ON t.id_teksost = st.id_teksost
    LEFT JOIN dbo.repl_Pacients p ON p.idglobal_clinic = d.idglobal_clinic AND p.IDKART = d.IDKART
    LEFT JOIN dbo.repl_Clients c ON c.idglobal_clinic = p.idglobal_clinic AND c.ID_CLIENT = p.ID_CLIENT
    LEFT JOIN dbo.repl_mkuser u ON u.idglobal_clinic = d.idglobal_clinic AND u.IDDoctor = d.iddoctor
    WHERE s.idglobal_clinic = @idglobal_clinic AND d.DatDoc BETWEEN @dtBeg AND @dtEnd
      AND ISNULL(st.isDell, 0) = 0
      AND s.ID_SVC_SERVICES IN (SELECT ID_SVC_SERVICES FROM dbo.cfg_lab_shablone WHERE id_temalab = @id_temalab)
    ORDER BY d.DatDoc DESC, v.NameServices;
END
GO
-- The four changes of state: a record goes into work only from no state, is done only while in work, and
-- each undo goes one step back; any other change leaves the record as it is.
IF OBJECT_ID(N'dbo.prsyslab_SetState') IS NOT NULL
    DROP PROCEDURE dbo.prsyslab_SetState
GO
CREATE PROCEDURE dbo.prsyslab_SetState @id_rec uniqueidentifier, @from uniqueidentifier, @to uniqueidentifier
AS
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.lab_service_states WHERE id_rec = @id_rec)
        INSERT INTO dbo.lab_service_states (id_rec, id_teksost, dtLastEdit, isDell) VALUES (@id_rec, NULL, NULL, 0);
    UPDATE dbo.lab_service_states SET id_teksost = @to, dtLastEdit = GETDATE()
    WHERE id_rec = @id_rec AND ((@from IS NULL AND id_teksost IS NULL) OR id_teksost = @from);
END
GO
IF OBJECT_ID(N'dbo.prsyslab_ServSetToWork') IS NOT NULL
    DROP PROCEDURE dbo.prsyslab_ServSetToWork
GO
CREATE PROCEDURE dbo.prsyslab_ServSetToWork @id_rec uniqueidentifier
AS
BEGIN
    EXEC dbo.prsyslab_SetState @id_rec, NULL, '7A98E19E-E09B-4491-8880-ED90EBE5E597';
END
GO
IF OBJECT_ID(N'dbo.prsyslab_ServUnSetToWork') IS NOT NULL
    DROP PROCEDURE dbo.prsyslab_ServUnSetToWork
GO
CREATE PROCEDURE dbo.prsyslab_ServUnSetToWork @id_rec uniqueidentifier
AS
BEGIN
    EXEC dbo.prsyslab_SetState @id_rec, '7A98E19E-E09B-4491-8880-ED90EBE5E597', NULL;
END
GO
IF OBJECT_ID(N'dbo.prsyslab_ServSetToReady') IS NOT NULL
    DROP PROCEDURE dbo.prsyslab_ServSetToReady
GO
CREATE PROCEDURE dbo.prsyslab_ServSetToReady @id_rec uniqueidentifier
AS
BEGIN
    EXEC dbo.prsyslab_SetState @id_rec, '7A98E19E-E09B-4491-8880-ED90EBE5E597', '5DCEF569-0B79-4DBE-9101-0F8D1FBCE0A5';
END
GO
IF OBJECT_ID(N'dbo.prsyslab_ServUnSetToReady') IS NOT NULL
    DROP PROCEDURE dbo.prsyslab_ServUnSetToReady
GO
CREATE PROCEDURE dbo.prsyslab_ServUnSetToReady @id_rec uniqueidentifier
AS
BEGIN
    EXEC dbo.prsyslab_SetState @id_rec, '5DCEF569-0B79-4DBE-9101-0F8D1FBCE0A5', '7A98E19E-E09B-4491-8880-ED90EBE5E597';
END
GO
IF OBJECT_ID(N'dbo.prsyslab_DeleteRecord') IS NOT NULL
    DROP PROCEDURE dbo.prsyslab_DeleteRecord
GO
-- Takes the record out of the journal (the service stays in its document); a record done cannot go.
CREATE PROCEDURE dbo.prsyslab_DeleteRecord @id_rec uniqueidentifier
AS
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.lab_service_states WHERE id_rec = @id_rec
               AND id_teksost = '5DCEF569-0B79-4DBE-9101-0F8D1FBCE0A5')
    BEGIN
        RAISERROR (N'Выполненную запись удалить нельзя', 16, 1);
        RETURN;
    END
    IF NOT EXISTS (SELECT 1 FROM dbo.lab_service_states WHERE id_rec = @id_rec)
        INSERT INTO dbo.lab_service_states (id_rec, id_teksost, dtLastEdit, isDell) VALUES (@id_rec, NULL, GETDATE(), 1);
    ELSE
        UPDATE dbo.lab_service_states SET isDell = 1, dtLastEdit = GETDATE() WHERE id_rec = @id_rec;
END
GO
IF OBJECT_ID(N'dbo.prsyslab_HTML_ResultSee') IS NOT NULL
    DROP PROCEDURE dbo.prsyslab_HTML_ResultSee
GO
-- The journal of the period as an HTML page, one table row per record.
CREATE PROCEDURE dbo.prsyslab_HTML_ResultSee @id_temalab uniqueidentifier, @dtBeg datetime, @dtEnd datetime,
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    DECLARE @rows nvarchar(max);
    SELECT @rows = STRING_AGG(CAST(N'<tr><td>' + ISNULL(v.NameServices, N'') + N'</td><td>' + ISNULL(d.IDKART, N'')
                                   + N'</td><td>' + ISNULL(t.name_teksost, N'') + N'</td></tr>' AS nvarchar(max)), N'')
    FROM dbo.repl_AA_AA_CLIENT_SERVICE s
    JOIN dbo.repl_hh_history_documents d ON d.idglobal_clinic = s.idglobal_clinic AND d.docum_code = s.docum_code
    JOIN dbo.SVC_SERVICES v ON v.ID_SVC_SERVICES = s.ID_SVC_SERVICES
    LEFT JOIN dbo.lab_service_states st ON st.id_rec = s.gl_IND_SERVICES
    LEFT JOIN dbo.lab_sp_teksost t ON t.id_teksost = st.id_teksost
    WHERE s.idglobal_clinic = @idglobal_clinic AND d.DatDoc BETWEEN @dtBeg AND @dtEnd AND ISNULL(st.isDell, 0) = 0
      AND s.ID_SVC_SERVICES IN (SELECT ID_SVC_SERVICES FROM dbo.cfg_lab_shablone WHERE id_temalab = @id_temalab);
    SELECT N'<html><body><h3>Лабораторный журнал</h3><table border="1">' + ISNULL(@rows, N'') + N'</table></body></html>'
        AS html;
END
GO
IF OBJECT_ID(N'dbo.prsyslab_listServInShablone') IS NOT NULL
    DROP PROCEDURE dbo.prsyslab_listServInShablone
GO
CREATE PROCEDURE dbo.prsyslab_listServInShablone @idtema uniqueidentifier
AS
BEGIN
    SELECT l.id_labrec, v.CodeServicesFull, v.NameServices, v.PriceServices
    FROM dbo.cfg_lab_shablone l JOIN dbo.SVC_SERVICES v ON v.ID_SVC_SERVICES = l.ID_SVC_SERVICES
    WHERE l.id_temalab = @idtema
    ORDER BY v.CodeServicesFull;
END
GO
IF OBJECT_ID(N'dbo.prsys_listServicesFind') IS NOT NULL
    DROP PROCEDURE dbo.prsys_listServicesFind
GO
CREATE PROCEDURE dbo.prsys_listServicesFind @str nvarchar(150)
AS
BEGIN
    SELECT ID_SVC_SERVICES AS id_svc_services, idglobal_clinic, CodeServicesFull, NameServices, PriceServices
    FROM dbo.SVC_SERVICES
    WHERE NameServices LIKE @str OR CodeServicesFull LIKE @str
    ORDER BY CodeServicesFull;
END
GO
IF OBJECT_ID(N'dbo.prsyslab_AddServiceToShablone') IS NOT NULL
    DROP PROCEDURE dbo.prsyslab_AddServiceToShablone
GO
-- A service already in the template is not added again.
CREATE PROCEDURE dbo.prsyslab_AddServiceToShablone @idglobal_clinic uniqueidentifier, @ID_SVC_SERVICES int,
    @id_temalab uniqueidentifier
AS
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.cfg_lab_shablone WHERE id_temalab = @id_temalab AND ID_SVC_SERVICES = @ID_SVC_SERVICES)
        INSERT INTO dbo.cfg_lab_shablone (id_labrec, id_temalab, idglobal_clinic, ID_SVC_SERVICES)
        VALUES (NEWID(), @id_temalab, @idglobal_clinic, @ID_SVC_SERVICES);
END
GO
IF OBJECT_ID(N'dbo.prsyslab_DellServiceFromShablone') IS NOT NULL
    DROP PROCEDURE dbo.prsyslab_DellServiceFromShablone
GO
-- @mode 0: the one row @id_labrec; 1: every row of the template @id_temalab.
CREATE PROCEDURE dbo.prsyslab_DellServiceFromShablone @mode int, @id_labrec uniqueidentifier,
    @id_temalab uniqueidentifier
AS
BEGIN
    IF @mode = 0
        DELETE FROM dbo.cfg_lab_shablone WHERE id_labrec = @id_labrec;
    ELSE
        DELETE FROM dbo.cfg_lab_shablone WHERE id_temalab = @id_temalab;
END
GO
