-- The recommendation templates as the document's templates panel lists them: topic, author, clinic, a
-- display column (a mark for a personal template) and the text. @iddoctor NULL lists every template;
-- a doctor's number lists the common templates and that doctor's personal ones.
IF OBJECT_ID(N'dbo.pr_cl_select_listshablones_recom') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_select_listshablones_recom
GO
CREATE PROCEDURE dbo.pr_cl_select_listshablones_recom
    @iddoctor int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT s.IDShablone, s.NShablone,
           (SELECT MAX(u.NameDoc) FROM dbo.mkuser u WHERE u.IDDOCTOR = s.IDDoctor) AS NameDoc, c.namefilial,
           CASE WHEN s.SelfShablone = 1 THEN N'*' ELSE N'' END AS SGS,
           s.ShabloneTXT, s.SelfShablone, s.IDDoctor, s.idglobal_clinic
    FROM dbo.repl_HH_SHABLONES s
    LEFT JOIN dbo.repl_listfilials c ON c.idglobal_Clinic = s.idglobal_clinic
    WHERE @iddoctor IS NULL OR s.SelfShablone = 0 OR s.SelfShablone IS NULL OR s.IDDoctor = @iddoctor
    ORDER BY s.NShablone;
END
GO
