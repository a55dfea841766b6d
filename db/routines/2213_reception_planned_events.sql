-- The planned events of the reception: the events of a day, the overdue ones and the ones to remind of,
-- each as a procedure (the second argument is kept for a filter of the caller's, NULL) and as a function
-- the caller filters; the counts of overdue tasks and of reminders (central and local names).
IF OBJECT_ID(N'dbo.repl_V_VV_PLLIST') IS NOT NULL
    DROP VIEW dbo.repl_V_VV_PLLIST
GO
CREATE VIEW dbo.repl_V_VV_PLLIST
AS
SELECT T.idtask, T.idglobal_clinic, T.idcard, dbo.repl_fn_getPETInfo(T.idcard, T.idglobal_clinic) AS petinfo,
    F.namefilial, T.Otvet, T.DataCH, T.plandt, T.dtremind, T.ParName, T.name_spis, T.txtcom,
    CAST(ISNULL(T.isclose, 0) AS bit) AS isclose, dbo.getClinicID() AS selfID
FROM dbo.repl_pllist_tasks T
LEFT JOIN dbo.repl_listfilials F ON F.idglobal_Clinic = T.idglobal_clinic
GO
IF OBJECT_ID(N'dbo.fn_reception_repl_V_VV_PLLIST_SetTaskOnDate_filter') IS NOT NULL
    DROP FUNCTION dbo.fn_reception_repl_V_VV_PLLIST_SetTaskOnDate_filter
GO
CREATE FUNCTION dbo.fn_reception_repl_V_VV_PLLIST_SetTaskOnDate_filter (@dt datetime)
RETURNS TABLE
AS
RETURN (
    SELECT * FROM dbo.repl_V_VV_PLLIST
    WHERE plandt >= CAST(CONVERT(nvarchar(8), @dt, 112) AS datetime)
      AND plandt < DATEADD(day, 1, CAST(CONVERT(nvarchar(8), @dt, 112) AS datetime))
)
GO
IF OBJECT_ID(N'dbo.fn_reception_repl_V_VV_PLLIST_out_the_date_Task_filter') IS NOT NULL
    DROP FUNCTION dbo.fn_reception_repl_V_VV_PLLIST_out_the_date_Task_filter
GO
CREATE FUNCTION dbo.fn_reception_repl_V_VV_PLLIST_out_the_date_Task_filter (@dt datetime)
RETURNS TABLE
AS
RETURN (
    SELECT * FROM dbo.repl_V_VV_PLLIST WHERE plandt < @dt AND isclose = 0
)
GO
IF OBJECT_ID(N'dbo.fn_reception_repl_V_VV_PLLIST_SetTasksToDoim_filter') IS NOT NULL
    DROP FUNCTION dbo.fn_reception_repl_V_VV_PLLIST_SetTasksToDoim_filter
GO
CREATE FUNCTION dbo.fn_reception_repl_V_VV_PLLIST_SetTasksToDoim_filter (@dt datetime)
RETURNS TABLE
AS
RETURN (
    SELECT * FROM dbo.repl_V_VV_PLLIST WHERE dtremind <= @dt AND plandt >= @dt AND isclose = 0
)
GO
IF OBJECT_ID(N'dbo.pr_reception_repl_V_VV_PLLIST_SetTaskOnDate') IS NOT NULL
    DROP PROCEDURE dbo.pr_reception_repl_V_VV_PLLIST_SetTaskOnDate
GO
CREATE PROCEDURE dbo.pr_reception_repl_V_VV_PLLIST_SetTaskOnDate @dt datetime, @filter nvarchar(max)
AS
BEGIN
    SELECT * FROM dbo.fn_reception_repl_V_VV_PLLIST_SetTaskOnDate_filter(@dt) ORDER BY plandt;
END
GO
IF OBJECT_ID(N'dbo.pr_reception_repl_V_VV_PLLIST_out_the_date_Task') IS NOT NULL
    DROP PROCEDURE dbo.pr_reception_repl_V_VV_PLLIST_out_the_date_Task
GO
CREATE PROCEDURE dbo.pr_reception_repl_V_VV_PLLIST_out_the_date_Task @dt datetime, @filter nvarchar(max)
AS
BEGIN
    SELECT * FROM dbo.fn_reception_repl_V_VV_PLLIST_out_the_date_Task_filter(@dt) ORDER BY plandt;
END
GO
IF OBJECT_ID(N'dbo.pr_reception_repl_V_VV_PLLIST_SetTasksToDoim') IS NOT NULL
    DROP PROCEDURE dbo.pr_reception_repl_V_VV_PLLIST_SetTasksToDoim
GO
CREATE PROCEDURE dbo.pr_reception_repl_V_VV_PLLIST_SetTasksToDoim @dt datetime, @filter nvarchar(max)
AS
BEGIN
    SELECT * FROM dbo.fn_reception_repl_V_VV_PLLIST_SetTasksToDoim_filter(@dt) ORDER BY plandt;
END
GO
IF OBJECT_ID(N'dbo.repl_v_vv_taskend') IS NOT NULL
    DROP VIEW dbo.repl_v_vv_taskend
GO
CREATE VIEW dbo.repl_v_vv_taskend
AS
SELECT COUNT(*) AS cnt FROM dbo.repl_pllist_tasks
WHERE ISNULL(isclose, 0) = 0 AND plandt < CAST(CONVERT(nvarchar(8), getdate(), 112) AS datetime)
GO
IF OBJECT_ID(N'dbo.v_vv_taskend') IS NOT NULL
    DROP VIEW dbo.v_vv_taskend
GO
CREATE VIEW dbo.v_vv_taskend
AS
SELECT COUNT(*) AS cnt FROM dbo.repl_pllist_tasks
WHERE ISNULL(isclose, 0) = 0 AND plandt < CAST(CONVERT(nvarchar(8), getdate(), 112) AS datetime)
  AND idglobal_clinic = dbo.getClinicID()
GO
IF OBJECT_ID(N'dbo.repl_v_vv_taskdoim') IS NOT NULL
    DROP VIEW dbo.repl_v_vv_taskdoim
GO
CREATE VIEW dbo.repl_v_vv_taskdoim
AS
SELECT COUNT(*) AS cnt FROM dbo.repl_pllist_tasks
WHERE ISNULL(isclose, 0) = 0 AND dtremind <= getdate() AND plandt >= getdate()
GO
IF OBJECT_ID(N'dbo.v_vv_taskdoim') IS NOT NULL
    DROP VIEW dbo.v_vv_taskdoim
GO
CREATE VIEW dbo.v_vv_taskdoim
AS
SELECT COUNT(*) AS cnt FROM dbo.repl_pllist_tasks
WHERE ISNULL(isclose, 0) = 0 AND dtremind <= getdate() AND plandt >= getdate() AND idglobal_clinic = dbo.getClinicID()
GO
